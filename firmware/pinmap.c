/* The two pin maps. `card`: the six 8255 ports on six whole AVR ports, line for line, for a
 * training panel wired to the card's connector. `direct`: a board built from parts, with
 * LEDs and ULN2003 stepper drivers on the outputs, an active-low relay module, buttons to
 * ground on the inputs, a potentiometer on the A/D and an RC filter on the D/A. */
#include "pinmap.h"

#define LINE(kind, port, bit, inverted) {kind, AVR_PIN(port, bit), inverted}
#define EIGHT(kind, port, inverted)                                                             \
    {LINE(kind, port, 0, inverted), LINE(kind, port, 1, inverted), LINE(kind, port, 2, inverted), \
     LINE(kind, port, 3, inverted), LINE(kind, port, 4, inverted), LINE(kind, port, 5, inverted), \
     LINE(kind, port, 6, inverted), LINE(kind, port, 7, inverted)}
#define NONE {LINE_NONE, 0, 0}

const pin_map board_pin_maps[VARIANT_COUNT] = {
    [VARIANT_CARD] =
        {"card",
         {{{PORT_LINES, 0, EIGHT(LINE_FOLLOW, AVR_A, 0)},
           {PORT_LINES, 0, EIGHT(LINE_FOLLOW, AVR_C, 0)},
           {PORT_LINES, 0, EIGHT(LINE_FOLLOW, AVR_L, 0)}},
          {{PORT_LINES, 0, EIGHT(LINE_FOLLOW, AVR_F, 0)},
           {PORT_LINES, 0, EIGHT(LINE_FOLLOW, AVR_K, 0)},
           {PORT_LINES, 0, EIGHT(LINE_FOLLOW, AVR_B, 0)}}}},
    [VARIANT_DIRECT] =
        {"direct",
         {{/* 0x240: outputs 1-8, motor 1 on bits 0-3, motor 2 on bits 4-7 */
           {PORT_LINES, 0, EIGHT(LINE_OUTPUT, AVR_A, 0)},
           /* 0x241: outputs 9-12 and motor 3 on bits 0-3, lamp bits 12-15 on bits 4-7 */
           {PORT_LINES, 0, EIGHT(LINE_OUTPUT, AVR_C, 0)},
           /* 0x242: relays 1-4 on bits 4-7; bits 0-3 lead nowhere */
           {PORT_LINES,
            0,
            {NONE, NONE, NONE, NONE, LINE(LINE_OUTPUT, AVR_L, 0, 1), LINE(LINE_OUTPUT, AVR_L, 1, 1),
             LINE(LINE_OUTPUT, AVR_L, 2, 1), LINE(LINE_OUTPUT, AVR_L, 3, 1)}}},
          {/* 0x250: the A/D on A0 */
           {PORT_ANALOG, 0, {NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE}},
           /* 0x251: the D/A as PWM on D9 */
           {PORT_PWM, 0, {LINE(LINE_OUTPUT, AVR_H, 6, 0), NONE, NONE, NONE, NONE, NONE, NONE, NONE}},
           /* 0x252: inputs 1-8, pressed buttons pull A8-A15 low */
           {PORT_LINES, 0, EIGHT(LINE_BUTTON, AVR_K, 1)}}}},
};
