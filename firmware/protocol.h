/* The board's serial protocol (docs/board.md), shared by the firmware and the host: frame
 * sizes, opcodes, status bits and the check byte. Plain C with no library calls, so that
 * the AVR, the native host and the page all build the same definitions. */
#ifndef DRONVIK_BOARD_PROTOCOL_H
#define DRONVIK_BOARD_PROTOCOL_H

#include <stdint.h>

#define BOARD_PROTOCOL_VERSION 1
#define BOARD_BAUD 1000000UL

/* Host to board: SYNC OP SEQ ARG0 ARG1 CHECK. */
#define BOARD_REQUEST_SYNC 0xA5
#define BOARD_REQUEST_SIZE 6
/* Board to host: SYNC OP SEQ VALUE0 VALUE1 STATUS CHECK. */
#define BOARD_REPLY_SYNC 0x5A
#define BOARD_REPLY_SIZE 7

/* Opcodes; a reply carries the opcode of its request, or BOARD_OP_REFUSED. */
#define BOARD_OP_IDENTIFY 'I'  /* reply: VALUE0 protocol version, VALUE1 firmware version */
#define BOARD_OP_WRITE 'W'     /* ARG0 port, ARG1 byte; reply: VALUE0 the byte */
#define BOARD_OP_READ 'R'      /* ARG0 port; reply: VALUE0 the byte read */
#define BOARD_OP_HEARTBEAT 'H' /* reply: status only */
#define BOARD_OP_REFUSED '!'   /* VALUE0 the refused opcode, VALUE1 a BOARD_REFUSED_ reason */

#define BOARD_REFUSED_OPCODE 1 /* no such opcode */
#define BOARD_REFUSED_PORT 2   /* ARG0 names no port of the card */
#define BOARD_REFUSED_MODE 3   /* a control word for a mode other than 0 */

/* Ports: the card's addresses less 0x240, so 0x240-0x243 are 0x00-0x03 and 0x250-0x253
 * are 0x10-0x13. */
#define BOARD_PORT_BASE 0x240

/* Status bits of every reply. */
#define BOARD_STATUS_DIRECT 0x01   /* the direct pin map (else the card's) */
#define BOARD_STATUS_WATCHDOG 0x02 /* everything was switched off: the host fell silent */
#define BOARD_STATUS_RESET 0x04    /* the board has started since its last reply */
#define BOARD_STATUS_DROPPED 0x08  /* bytes were thrown away while looking for a frame */

/* A silent host for this long with anything on gets everything switched off. */
#define BOARD_WATCHDOG_MS 500

/* CRC-8, polynomial x^8+x^2+x+1 (0x07), initial 0, over the bytes between sync and check;
 * four bits a step from a table, which the AVR does in a tenth of the bitwise time. */
static inline uint8_t board_crc8(const uint8_t *bytes, uint8_t count) {
    static const uint8_t nibble[16] = {0x00, 0x07, 0x0E, 0x09, 0x1C, 0x1B, 0x12, 0x15,
                                       0x38, 0x3F, 0x36, 0x31, 0x24, 0x23, 0x2A, 0x2D};
    uint8_t crc = 0;
    while (count--) {
        crc ^= *bytes++;
        crc = (uint8_t)((crc << 4) ^ nibble[crc >> 4]);
        crc = (uint8_t)((crc << 4) ^ nibble[crc >> 4]);
    }
    return crc;
}

#endif
