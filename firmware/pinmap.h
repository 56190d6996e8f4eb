/* Where the card's two 8255s meet the ATmega2560's pins: one table per board variant.
 * Plain data with no AVR registers in it, so that the host's wiring pictures, the board
 * simulator and the tests read the very tables the firmware runs on. */
#ifndef DRONVIK_BOARD_PINMAP_H
#define DRONVIK_BOARD_PINMAP_H

#include <stdint.h>

/* AVR ports by index; a pin is (port << 3) | bit. */
enum { AVR_A, AVR_B, AVR_C, AVR_D, AVR_E, AVR_F, AVR_G, AVR_H, AVR_J, AVR_K, AVR_L, AVR_PORTS };
#define AVR_PIN(port, bit) ((uint8_t)(((port) << 3) | (bit)))
#define AVR_PIN_PORT(pin) ((uint8_t)((pin) >> 3))
#define AVR_PIN_BIT(pin) ((uint8_t)((pin) & 7))

/* How one line of an 8255 port reaches its pin. */
enum line_kind {
    LINE_NONE = 0, /* not wired: reads 1, as a floating input of the card did */
    LINE_FOLLOW,   /* the 8255's direction: output while the control word makes it one */
    LINE_OUTPUT,   /* always driven; off while the 8255 bit is not an output */
    LINE_BUTTON,   /* always an input with its pull-up: a button to ground */
};

typedef struct {
    uint8_t kind;     /* enum line_kind */
    uint8_t pin;      /* AVR_PIN */
    uint8_t inverted; /* 1: the pin's low level is the 8255's 1 (relay modules, buttons) */
} line_map;

/* How a whole 8255 port reaches the board. */
enum port_kind {
    PORT_LINES = 0, /* eight lines, each as its line_map says */
    PORT_ANALOG,    /* read: the A/D byte of ADC channel `channel`, 0-5 V as 0-255 */
    PORT_PWM,       /* write: a duty of the byte on `lines[0].pin` (timer 2's OC2B, PH6) */
};

typedef struct {
    uint8_t kind;    /* enum port_kind */
    uint8_t channel; /* PORT_ANALOG */
    line_map lines[8];
} port_map;

typedef struct {
    const char *name;
    port_map ports[2][3]; /* [chip 0 at 0x240, chip 1 at 0x250][port A, B, C] */
} pin_map;

enum { VARIANT_CARD = 0, VARIANT_DIRECT = 1, VARIANT_COUNT };
extern const pin_map board_pin_maps[VARIANT_COUNT];

/* The pin strapped at reset: tied to ground picks `card`, left open `direct`. */
#define VARIANT_STRAP_PIN AVR_PIN(AVR_E, 4) /* Arduino D2 */

#endif
