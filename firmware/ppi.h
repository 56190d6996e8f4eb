/* One Intel 8255 in mode 0 as the card's program uses it: a control word sets the three
 * ports' directions and clears the latches, a word without bit 7 sets or resets one bit
 * of port C, output bits read back their latch and input bits the outside world. */
#ifndef DRONVIK_BOARD_PPI_H
#define DRONVIK_BOARD_PPI_H

#include <stdint.h>

enum { PPI_A, PPI_B, PPI_C, PPI_CONTROL };

typedef struct {
    uint8_t control;
    uint8_t latch[3];
} ppi_chip;

/* After reset every port is an input and the latches are clear. */
void ppi_reset(ppi_chip *chip);
uint8_t ppi_at_reset(const ppi_chip *chip);
/* Mode 0 for both groups, or a bit set/reset word. */
uint8_t ppi_mode_supported(uint8_t control);
void ppi_write(ppi_chip *chip, uint8_t reg, uint8_t value);
uint8_t ppi_read(const ppi_chip *chip, uint8_t reg, uint8_t outside);
/* Bits of a port that are outputs, and what the chip drives on them (inputs as 0). */
uint8_t ppi_output_mask(const ppi_chip *chip, uint8_t reg);
uint8_t ppi_driven(const ppi_chip *chip, uint8_t reg);

#endif
