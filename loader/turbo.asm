; mcconv's turbo loader, for the MZ-80K, MZ-80A, MZ-700, MZ-800 and
; MZ-1500. The monitor loads it as an ordinary program (at 1200h, started
; there) from the standard signal; it then reads the rest of the tape in a
; signal two or three times as fast: the same byte form (a long start
; pulse, 8 bits most significant first, a long for 1 and a short for 0)
; and checksum (the count of 1 bits, high byte first), with shorter pulses.
;
; On tape after it, at the fast speed: a gap of shorts, a tape mark, the
; program's 128-byte header and its checksum; a gap, a tape mark, the
; program's data and its checksum. The loader reads the header, checks that
; the program goes in the user area, reads the data to the load address,
; checks its checksum and jumps to the execution address. Any fault ends
; with a message on the screen's top line and a return to the monitor,
; never in a half-loaded program.
;
; It calls nothing of the monitor. Its reading part moves to the monitor's
; header buffer (10F0h-116Fh), where no program goes, before the data
; comes, so a program may fill the whole user area; the stack stays the
; one the monitor gave (below the header buffer).
;
; Assembled with pasmo, with two numbers given on its command line:
;   CLOCK   the CPU's clock in units of 10 kHz (355 for 3.546875 MHz)
;   LOOK    microseconds from a pulse's rising edge to the look at its
;           level: between the short pulse's high half and the long's
; Copyright the mcconv authors; under the licence of mcconv (LICENSE).

READ    equ 0E002h      ; the 8255's port C: bit 5 is the tape's level
VRAM    equ 0D000h      ; the screen's top line
BUFFER  equ 10F0h       ; the monitor's header buffer, 128 bytes
USER    equ 1200h       ; the user area: from here...
TOP     equ 0D000h      ; ...up to here

; From the rising edge to the look: 55 T-states of polling and jumps on
; average, then 16 a round of the delay loop.
DELAY   equ (LOOK * CLOCK / 100 - 55) / 16

; The reading part runs at BUFFER: its addresses are its own plus MOVED.
MOVED   equ BUFFER - core

        org USER

start:  di                      ; the timing is counted in T-states
        ld hl,core
        ld de,BUFFER
        ld bc,core_end - core
        ldir
        ld iy,0                 ; IY: the monitor's stack, for the way back
        add iy,sp
        call mark               ; the program's header
        ld hl,header
        exx
        ld bc,128
        exx
        call block + MOVED
        jp nz,say + MOVED
        ; The program must lie in the user area, and end there.
        ld hl,(header + 20)     ; its load address
        ld de,USER
        or a
        sbc hl,de
        jr c,no_room
        ld hl,(header + 20)
        ld bc,(header + 18)     ; its size
        add hl,bc
        jr c,no_room
        ld de,TOP + 1
        sbc hl,de               ; carry is clear: add gave none
        jr nc,no_room
        ld hl,(header + 22)
        push hl                 ; data returns to it
        ld bc,(header + 18)
        push bc
        exx
        pop bc
        exx
        ld hl,(header + 20)
        call mark               ; the program's data: in a long's time, to data
        jp data + MOVED

no_room:
        ld hl,room_text
        ld bc,7
        jp say_text + MOVED

; Waits for a tape mark: a gap of at least 256 shorts, then at least 20
; longs, at least 20 shorts, the long before the block, and returns on the
; look at the first byte's start pulse. Keeps HL and BC.
mark:   push bc
mark_again:
        ld b,0
mark_gap:
        call pulse
        jr c,mark_again
        djnz mark_gap
mark_rest:
        call pulse
        jr nc,mark_rest         ; the rest of the gap
        ld b,19
mark_longs:
        call pulse
        jr nc,mark_again
        djnz mark_longs
mark_more_longs:
        call pulse
        jr c,mark_more_longs    ; the header's mark has 40
        ld b,15                 ; a short may pass unseen: 16 of the 20
mark_shorts:
        call pulse
        jr c,mark_again
        djnz mark_shorts
mark_end:
        call pulse
        jr nc,mark_end          ; the shorts left; then the long
        call pulse              ; the first byte's start pulse
        pop bc
        ret

; Waits for the level to fall, then rise, and looks at it DELAY later:
; carry set when still high (a long pulse). Uses A, D and E. The reading
; part's loop takes the same T-states from the edge to the look; this one
; waits longer for an edge (about 65,000 polls, most of a second), over
; the pause between the loader's record and the program.
pulse:  ld de,0
pulse_high:
        ld a,(READ)
        and 20h
        jr z,pulse_low
        dec e
        jr nz,pulse_high
        dec d
        jr nz,pulse_high
        jr tape_ended
pulse_low:
        ld a,(READ)
        and 20h
        jr nz,pulse_rose
        dec e
        jr nz,pulse_low
        dec d
        jr nz,pulse_low
        jr tape_ended
pulse_rose:
        ld a,DELAY
pulse_wait:
        dec a
        jr nz,pulse_wait
        ld a,(READ)
        and 20h
        add a,0E0h              ; bit 5 into carry
        ret

tape_ended:
        jp ended + MOVED

room_text:
        db 'N'-40h, 'O'-40h, 0, 'R'-40h, 'O'-40h, 'O'-40h, 'M'-40h

; The program's header is read here, over the reading part's first copy,
; which has moved by then.
header  equ $

; The reading part, moved to BUFFER before it runs.
core:

; Reads BC' bytes to HL and the block's checksum after them: Z when it
; matches. The first byte's start pulse has been read.
block:  ld ix,0                 ; the 1 bits counted
        call bytes + MOVED
        push ix
        ld hl,sum + MOVED
        exx
        ld bc,2
        exx
        call bytes + MOVED
        pop de
        ld hl,(sum + MOVED)     ; high byte first: in L
        ld a,l
        cp d
        ret nz
        ld a,h
        cp e
        ret

; The program's data block, then its start: entered from the look at the
; first byte's start pulse, with HL the load address, BC' the size, and
; the execution address on the stack.
data:   call block + MOVED
        jr nz,say
        ret

; Reads BC' bytes to HL, counting their 1 bits in IX. Each byte is its 8
; bits and then the start pulse that follows it (of the next byte, or the
; long after the block): the byte is stored in that long pulse's time,
; which the short pulse after a last 0 bit would not leave. The pulse is
; read as pulse reads it, in the same T-states. Past about 256 polls
; without a change of level, the tape has ended.
bytes:  exx
        ld a,b
        or c
        exx
        ret z
bytes_byte:
        ld b,9                  ; 8 bits, then the start pulse
bytes_pulse:
        ld e,0
bytes_high:
        ld a,(READ)
        and 20h
        jr z,bytes_low
        dec e
        jr nz,bytes_high
        jr ended
bytes_low:
        ld a,(READ)
        and 20h
        jr nz,bytes_rose
        dec e
        jr nz,bytes_low
        jr ended
bytes_rose:
        ld a,DELAY
bytes_wait:
        dec a
        jr nz,bytes_wait
        ld a,(READ)
        and 20h
        add a,0E0h              ; bit 5 into carry
        dec b
        jr z,bytes_store
        jr nc,bytes_zero
        inc ix
bytes_zero:
        rl c
        jr bytes_pulse
bytes_store:
        ld (hl),c
        inc hl
        exx
        dec bc
        ld a,b
        or c
        exx
        jr nz,bytes_byte
        ret

; Writes LOAD ERROR on the screen's top line, or the BC letters at HL
; (from say_text), and returns to the monitor with the stack it gave.
ended:
say:    ld hl,load_error + MOVED
        ld bc,10
say_text:
        ld de,VRAM
        ldir
        ld sp,iy
        ret

; In the screen's codes: A is 01h, a space 00h.
load_error:
        db 'L'-40h, 'O'-40h, 'A'-40h, 'D'-40h, 0, 'E'-40h, 'R'-40h, 'R'-40h, 'O'-40h, 'R'-40h
sum:    dw 0                    ; the block's checksum, as read
core_end:

        if core_end - core > 128
        .error the reading part does not fit in the header buffer
        endif
