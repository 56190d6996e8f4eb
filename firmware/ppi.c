/*
 * Keeps a chip as a control byte and three latches in the caller's struct and touches no pins
 * itself. ppi_write changes that state; ppi_output_mask turns the control byte into directions, on
 * which ppi_driven and ppi_read both rest. ppi_write stores any mode unchecked, so
 * ppi_mode_supported has to be asked beforehand.
 */
#include "ppi.h"

#define MODE_SET 0x80
#define OTHER_MODES 0x64 /* group A's mode bits 6-5, group B's bit 2 */
#define A_INPUT 0x10
#define C_UPPER_INPUT 0x08
#define B_INPUT 0x02
#define C_LOWER_INPUT 0x01
/* MODE_SET plus all four input bits: 0x80 + 0x10 + 0x08 + 0x02 + 0x01. */
#define RESET_CONTROL 0x9B

void ppi_reset(ppi_chip *chip) {
    chip->control = RESET_CONTROL;
    chip->latch[0] = chip->latch[1] = chip->latch[2] = 0;
}

uint8_t ppi_at_reset(const ppi_chip *chip) {
    return chip->control == RESET_CONTROL && !(chip->latch[0] | chip->latch[1] | chip->latch[2]);
}

uint8_t ppi_mode_supported(uint8_t control) { return !(control & MODE_SET) || !(control & OTHER_MODES); }

uint8_t ppi_output_mask(const ppi_chip *chip, uint8_t reg) {
    switch (reg) {
    case PPI_A: return (chip->control & A_INPUT) ? 0x00 : 0xFF;
    case PPI_B: return (chip->control & B_INPUT) ? 0x00 : 0xFF;
    case PPI_C:
        return (uint8_t)(((chip->control & C_UPPER_INPUT) ? 0x00 : 0xF0) |
                         ((chip->control & C_LOWER_INPUT) ? 0x00 : 0x0F));
    default: return 0x00;
    }
}

uint8_t ppi_driven(const ppi_chip *chip, uint8_t reg) {
    return reg < PPI_CONTROL ? (uint8_t)(chip->latch[reg] & ppi_output_mask(chip, reg)) : 0;
}

void ppi_write(ppi_chip *chip, uint8_t reg, uint8_t value) {
    if (reg < PPI_CONTROL) {
        chip->latch[reg] = value; /* reaches the pins of output bits only */
    } else if (value & MODE_SET) {
        chip->control = value;
        chip->latch[0] = chip->latch[1] = chip->latch[2] = 0;
    } else {
        /* Bits 3-1 pick the line and bit 0 its level: 0x0D sets bit 6, 0x0C clears it. */
        const uint8_t bit = (uint8_t)(1u << ((value >> 1) & 7));
        chip->latch[PPI_C] = (uint8_t)((value & 1) ? (chip->latch[PPI_C] | bit) : (chip->latch[PPI_C] & ~bit));
    }
}

uint8_t ppi_read(const ppi_chip *chip, uint8_t reg, uint8_t outside) {
    if (reg >= PPI_CONTROL) return 0xFF; /* the control register cannot be read back */
    const uint8_t outputs = ppi_output_mask(chip, reg);
    /* With mask 0xF0, latch 0xA5 and outside 0x3C read as 0xA0 | 0x0C = 0xAC. */
    return (uint8_t)(ppi_driven(chip, reg) | (outside & ~outputs));
}
