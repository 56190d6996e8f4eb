/* dronvik-board: an Arduino Mega 2560 (ATmega2560, 16 MHz) that plays the interface card's
 * port bus for a host on its USB serial line (docs/board.md). It keeps the two 8255s' state
 * as the card had it and shows that state on its pins through the pin map that a strap
 * picks at reset. Nothing but this loop and two small interrupt handlers runs. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <util/delay.h>

#include "pinmap.h"
#include "ppi.h"
#include "protocol.h"

#define FIRMWARE_VERSION 1

/* ---- AVR ports by index: PINx, DDRx and PORTx lie at consecutive addresses. */

static volatile uint8_t *const pin_registers[AVR_PORTS] = {
    &PINA, &PINB, &PINC, &PIND, &PINE, &PINF, &PING, &PINH, &PINJ, &PINK, &PINL};
#define PIN_REG(port) (*pin_registers[port])
#define DDR_REG(port) (pin_registers[port][1])
#define PORT_REG(port) (pin_registers[port][2])

static uint8_t pin_level(uint8_t pin) { return (PIN_REG(AVR_PIN_PORT(pin)) >> AVR_PIN_BIT(pin)) & 1; }

/* ---- Time: timer 0 ticks every millisecond. */

static volatile uint16_t milliseconds;

ISR(TIMER0_COMPA_vect) { ++milliseconds; }

static uint16_t now_ms(void) {
    uint8_t sreg = SREG;
    cli();
    uint16_t now = milliseconds;
    SREG = sreg;
    return now;
}

static void start_clock(void) {
    TCCR0A = _BV(WGM01);             /* CTC */
    TCCR0B = _BV(CS01) | _BV(CS00);  /* 16 MHz / 64 */
    OCR0A = 249;                     /* 250 counts: 1 ms */
    TIMSK0 = _BV(OCIE0A);
}

/* ---- The serial line: received bytes queue in a ring from the interrupt. */

static volatile uint8_t rx_ring[256];
static volatile uint8_t rx_head;
static uint8_t rx_tail;

ISR(USART0_RX_vect) {
    uint8_t byte = UDR0;
    rx_ring[rx_head++] = byte; /* a full ring loses the oldest bytes; the framing recovers */
}

static void start_serial(void) {
    UCSR0A = _BV(U2X0);
    UBRR0 = F_CPU / 8 / BOARD_BAUD - 1; /* exact at 16 MHz: 1 */
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
    UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);
}

static void send_byte(uint8_t byte) {
    while (!(UCSR0A & _BV(UDRE0))) {}
    UDR0 = byte;
}

/* ---- The A/D and the D/A of the direct map. */

static uint8_t analog_byte;

/* 0-5 V on the pin is 0-12 V at the card's input: 0-1023 scaled to the card's 0-255. */
static void poll_analog(void) {
    if (!(ADCSRA & _BV(ADEN)) || (ADCSRA & _BV(ADSC))) return;
    analog_byte = (uint8_t)(((uint32_t)ADC * 255 + 511) / 1023);
    ADCSRA |= _BV(ADSC);
}

static void start_analog(uint8_t channel) {
    ADMUX = _BV(REFS0) | (channel & 7); /* AVcc reference */
    ADCSRB = (channel & 8) ? _BV(MUX5) : 0;
    ADCSRA = _BV(ADEN) | _BV(ADSC) | _BV(ADPS2) | _BV(ADPS1) | _BV(ADPS0); /* 125 kHz */
}

/* Fast PWM on OC2B (PH6) at 62.5 kHz: high for byte+1 of 256 counts, steady high at 255.
 * At 0 the pin is let go of the timer and held low, so that nothing is left of the D/A. */
static void start_pwm(void) {
    TCCR2A = _BV(WGM21) | _BV(WGM20);
    TCCR2B = _BV(CS20);
}

static void set_pwm(uint8_t duty) {
    OCR2B = duty;
    if (duty) TCCR2A |= _BV(COM2B1);
    else TCCR2A &= (uint8_t)~_BV(COM2B1);
}

/* ---- The 8255s on the pins. */

static const pin_map *map;
static ppi_chip chips[2];

static const uint8_t bit_masks[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

/* Chip `c`'s state on its pins. Every AVR port takes its new levels in one write, so a pin
 * log sees one change a write; levels go before directions, so a line turning output never
 * glitches. Masks walk the bits: the AVR shifts by a variable count one bit at a time. */
static void show_on_pins(uint8_t c) {
    uint8_t used[AVR_PORTS] = {0}, ddr[AVR_PORTS] = {0}, level[AVR_PORTS] = {0};
    for (uint8_t p = 0; p < 3; ++p) {
        const port_map *port = &map->ports[c][p];
        const uint8_t outputs = ppi_output_mask(&chips[c], p);
        const uint8_t driven = ppi_driven(&chips[c], p);
        if (port->kind == PORT_PWM) set_pwm(driven);
        const line_map *line = port->lines;
        for (uint8_t m = 1; m; m <<= 1, ++line) {
            if (line->kind == LINE_NONE) continue;
            const uint8_t avr = AVR_PIN_PORT(line->pin), bit = bit_masks[AVR_PIN_BIT(line->pin)];
            used[avr] |= bit;
            if (port->kind == PORT_PWM) {
                ddr[avr] |= bit; /* the timer drives it, else it is low */
            } else if (line->kind == LINE_BUTTON) {
                level[avr] |= bit; /* pull-up */
            } else if (line->kind == LINE_OUTPUT || (outputs & m)) {
                ddr[avr] |= bit;
                if (!(driven & m) != !line->inverted) level[avr] |= bit;
            }
        }
    }
    for (uint8_t a = 0; a < AVR_PORTS; ++a) {
        if (!used[a]) continue;
        PORT_REG(a) = (uint8_t)((PORT_REG(a) & ~used[a]) | level[a]);
        DDR_REG(a) = (uint8_t)((DDR_REG(a) & ~used[a]) | ddr[a]);
    }
}

/* What the outside world puts on the input side of port `p` of chip `c`. */
static uint8_t outside(uint8_t c, uint8_t p) {
    const port_map *port = &map->ports[c][p];
    if (port->kind == PORT_ANALOG) return analog_byte;
    if (port->kind == PORT_PWM) return 0xFF;
    uint8_t value = 0;
    for (uint8_t b = 0; b < 8; ++b) {
        const line_map *line = &port->lines[b];
        const uint8_t level = line->kind == LINE_NONE ? 1 : (uint8_t)(pin_level(line->pin) ^ line->inverted);
        value |= (uint8_t)(level << b);
    }
    return value;
}

static void switch_everything_off(void) {
    ppi_reset(&chips[0]);
    ppi_reset(&chips[1]);
    show_on_pins(0);
    show_on_pins(1);
}

/* ---- Frames. */

static uint8_t pending_status = BOARD_STATUS_RESET;
static uint16_t last_contact;

static void reply(uint8_t op, uint8_t seq, uint8_t value0, uint8_t value1) {
    uint8_t frame[BOARD_REPLY_SIZE] = {BOARD_REPLY_SYNC, op, seq, value0, value1,
                                       (uint8_t)(pending_status | (map == &board_pin_maps[VARIANT_DIRECT]))};
    frame[BOARD_REPLY_SIZE - 1] = board_crc8(frame + 1, BOARD_REPLY_SIZE - 2);
    pending_status = 0;
    for (uint8_t i = 0; i < BOARD_REPLY_SIZE; ++i) send_byte(frame[i]);
}

/* 0x00-0x03 and 0x10-0x13 are the card's ports. */
static uint8_t valid_port(uint8_t port) { return (port & 0xEC) == 0; }

static void perform(const uint8_t *frame) {
    const uint8_t op = frame[1], seq = frame[2], port = frame[3], value = frame[4];
    const uint8_t chip = port >> 4, reg = port & 3;
    last_contact = now_ms();
    switch (op) {
    case BOARD_OP_IDENTIFY: reply(op, seq, BOARD_PROTOCOL_VERSION, FIRMWARE_VERSION); return;
    case BOARD_OP_HEARTBEAT: reply(op, seq, 0, 0); return;
    case BOARD_OP_WRITE:
        if (!valid_port(port)) break;
        if (reg == PPI_CONTROL && !ppi_mode_supported(value)) {
            reply(BOARD_OP_REFUSED, seq, op, BOARD_REFUSED_MODE);
            return;
        }
        ppi_write(&chips[chip], reg, value);
        show_on_pins(chip);
        reply(op, seq, value, 0);
        return;
    case BOARD_OP_READ:
        if (!valid_port(port)) break;
        reply(op, seq, reg == PPI_CONTROL ? 0xFF : ppi_read(&chips[chip], reg, outside(chip, reg)), 0);
        return;
    default: reply(BOARD_OP_REFUSED, seq, op, BOARD_REFUSED_OPCODE); return;
    }
    reply(BOARD_OP_REFUSED, seq, op, BOARD_REFUSED_PORT);
}

static uint8_t frame[BOARD_REQUEST_SIZE];
static uint8_t framed;

/* A frame is a sync byte and five more whose check matches; anything else is dropped byte
 * by byte, looking for the next sync from the byte after the false one. */
static void take_byte(uint8_t byte) {
    frame[framed++] = byte;
    while (framed > 0) {
        if (frame[0] != BOARD_REQUEST_SYNC) {
            pending_status |= BOARD_STATUS_DROPPED;
        } else if (framed < BOARD_REQUEST_SIZE) {
            return;
        } else if (board_crc8(frame + 1, BOARD_REQUEST_SIZE - 2) == frame[BOARD_REQUEST_SIZE - 1]) {
            perform(frame);
            framed = 0;
            return;
        } else {
            pending_status |= BOARD_STATUS_DROPPED;
        }
        for (uint8_t i = 1; i < framed; ++i) frame[i - 1] = frame[i];
        --framed;
    }
}

/* ---- Start and run. */

static const pin_map *strapped_map(void) {
    const uint8_t strap = VARIANT_STRAP_PIN;
    DDR_REG(AVR_PIN_PORT(strap)) &= (uint8_t)~_BV(AVR_PIN_BIT(strap));
    PORT_REG(AVR_PIN_PORT(strap)) |= (uint8_t)_BV(AVR_PIN_BIT(strap));
    _delay_us(50); /* the pull-up charges the pin */
    return &board_pin_maps[pin_level(strap) ? VARIANT_DIRECT : VARIANT_CARD];
}

int main(void) {
    map = strapped_map();
    for (uint8_t p = 0; p < 3; ++p) {
        if (map->ports[1][p].kind == PORT_ANALOG) start_analog(map->ports[1][p].channel);
        if (map->ports[1][p].kind == PORT_PWM) start_pwm();
    }
    switch_everything_off();
    start_clock();
    start_serial();
    sei();
    for (;;) {
        while (rx_tail != rx_head) take_byte(rx_ring[rx_tail++]);
        poll_analog();
        if ((uint16_t)(now_ms() - last_contact) >= BOARD_WATCHDOG_MS && !(ppi_at_reset(&chips[0]) && ppi_at_reset(&chips[1]))) {
            switch_everything_off();
            pending_status |= BOARD_STATUS_WATCHDOG;
        }
    }
}
