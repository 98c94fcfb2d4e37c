; A tape loader of our own for the emulated MZ machines of the tests, put in
; place of the monitor (or the IPL) at 0000h. It reads the tape as those
; machines' loaders are documented to: wait for a rising edge, look at the
; level a fixed time later (high: a long pulse, a 1); a byte is a long start
; pulse and 8 bits, most significant first; a block's checksum is its count
; of 1 bits, high byte first; the tape marks are found by their counts. Where
; the signal sends each block twice, the first copy whose checksum matches is
; taken, and when the first is taken the second is read too and compared.
;
; Each build is given, with pasmo's --equ (see tests/machines/README.md):
;   TAPE_IO       0: the tape bit is read from memory, 1: from an I/O port
;   TAPE_POLL     the address (or port) of the tape bit
;   TAPE_MASK     the tape bit
;   PPI_MODE      0, or a mode byte written to I/O port PPI_PORT first
;   PPI_PORT
;   DELAY_LOOPS   the read point: DELAY_LOOPS * 13 + DELAY_NOPS * 4 T-states
;   DELAY_NOPS    (and a fixed part) after the edge is seen
;   WORK          the work area: the status block, the stack, the header
;   LOAD_HIGH     ORed into the high byte of the load and execution addresses
;   COPIES        1: each block twice, 0: once
;   LONG_FIRST    1: one long pulse between a tape mark and its block
;   HEADER_LONGS, HEADER_SHORTS, DATA_LONGS, DATA_SHORTS: the tape marks

; The status block, at WORK.
STATE       EQU WORK+0      ; 0 header's mark, 1 header, 2 data's mark, 3 data,
                            ; 4 loaded, 5 failed
FAULT       EQU WORK+1      ; 0, 1 a start pulse read short, 2 checksum wrong,
                            ; 3 the data would run past FFFFh
ENDS        EQU WORK+2      ; programs ended (loaded or failed): a count
HEAD_COPY   EQU WORK+3      ; the copy taken: 1, 2 (0: none)
DATA_COPY   EQU WORK+4
HEAD_DIFFS  EQU WORK+5      ; bytes in which the second copy differs (FFFFh: not
                            ; read, FFFEh: it did not read whole)
DATA_DIFFS  EQU WORK+7
SUM_READ    EQU WORK+9      ; the last block's checksum as read (high byte first)
SUM_COUNTED EQU WORK+11     ; and as counted (low byte first)
DATA_AT     EQU WORK+13     ; where the data block was put
EXEC_AT     EQU WORK+15     ; where the program is started
NEXT        EQU WORK+17     ; 'N' (set by the harness): look for the next program
                            ; after each, instead of starting it
DIFFS       EQU WORK+18     ; the block being read: its differing bytes
MODE        EQU WORK+20     ; 0 store the bytes, 1 compare them with memory
ENDED       EQU WORK+20h    ; the status block (to NEXT) as the last program ended
HEADER      EQU WORK+0F0h   ; the 128-byte header, where the monitor keeps it
STACK       EQU WORK+0F0h

GAP_SHORTS  EQU 100         ; a gap: at least this many short pulses in a row
NO_COPY     EQU 2           ; 200h shorts and no long: no second copy follows

            ORG 0
start:      JR begin
            DW sample               ; 0002h: where the read point's read is, for the harness
begin:      DI
            LD SP,STACK
            IF PPI_MODE
            LD A,PPI_MODE
            OUT (PPI_PORT),A
            ENDIF
            XOR A
            LD (ENDS),A
program:    LD HL,0                 ; clear the status block, ENDS and NEXT aside
            LD (STATE),HL
            LD HL,HEAD_COPY
            LD B,NEXT-HEAD_COPY
clear:      LD (HL),0
            INC HL
            DJNZ clear
            LD HL,0FFFFh
            LD (HEAD_DIFFS),HL
            LD (DATA_DIFFS),HL

            LD C,HEADER_LONGS
            LD E,HEADER_SHORTS
            CALL find_mark
            LD A,1
            LD (STATE),A
            LD HL,HEADER
            LD IX,128
            LD C,COPIES             ; the header's copies are compared
            CALL read_block
            JR NZ,failed
            LD (HEAD_COPY),A
            LD HL,(DIFFS)
            LD (HEAD_DIFFS),HL

            LD A,2
            LD (STATE),A
            LD C,DATA_LONGS
            LD E,DATA_SHORTS
            CALL find_mark
            LD A,3
            LD (STATE),A
            LD HL,(HEADER+20)       ; the load address
            LD A,H
            OR LOAD_HIGH
            LD H,A
            LD (DATA_AT),HL
            LD IX,(HEADER+18)       ; the size
            LD DE,(HEADER+18)
            ADD HL,DE
            JR NC,fits
            LD A,H
            OR L
            JR Z,fits
            LD A,3
            LD (FAULT),A
            JR failed
fits:       LD HL,(DATA_AT)
            LD C,0                  ; the data's are not: the tape may end after the first
            CALL read_block
            JR NZ,failed
            LD (DATA_COPY),A
            LD HL,(DIFFS)
            LD (DATA_DIFFS),HL

            LD HL,(HEADER+22)       ; the execution address
            LD A,H
            OR LOAD_HIGH
            LD H,A
            LD (EXEC_AT),HL
            LD A,4
            CALL ended
            JP (HL)

failed:     LD A,5
            CALL ended
            HALT

; Ends a program with state A: counts it, and goes on to the next program
; when the harness asked for that (else returns).
ended:      LD (STATE),A
            LD A,(ENDS)
            INC A
            LD (ENDS),A
            PUSH HL
            LD HL,STATE             ; a copy that outlives the next program's start
            LD DE,ENDED
            LD BC,NEXT-STATE
            LDIR
            POP HL
            LD A,(NEXT)
            CP 'N'
            RET NZ
            LD SP,STACK
            JP program

; Finds a tape mark: a gap, then at least C long pulses and at least E short
; ones; returns on the first long pulse after them.
find_mark:  LD D,GAP_SHORTS
gap:        CALL read_pulse
            JR C,find_mark
            DEC D
            JR NZ,gap
mark:       CALL read_pulse         ; the rest of the gap
            JR NC,mark
            LD D,C
            DEC D
longs:      CALL read_pulse
            JR NC,mark
            DEC D
            JR NZ,longs
            LD D,E
shorts:     CALL read_pulse
            JR C,longs_more
            DEC D
            JR NZ,shorts
first:      CALL read_pulse         ; shorts until the first long
            JR NC,first
            RET
longs_more: LD A,D                  ; more longs than asked: still the mark
            CP E
            JR Z,shorts
            LD D,C                  ; a long after some shorts: count again
            DEC D
            JR longs

; Reads a block of IX bytes to HL, in each copy the signal has. Returns Z and
; A = the copy taken, or NZ with FAULT set. With C not 0, when the first copy
; is taken the second is read too (if the layout has one) and DIFFS counts
; the bytes in which it differs (FFFFh where it is not read).
read_block: LD (block_at),HL
            LD (block_size),IX
            IF LONG_FIRST
            CALL read_pulse         ; the long between the mark and the block
            ENDIF
            XOR A
            LD (MODE),A
            CALL read_copy
            JR NZ,second
            IF COPIES
            LD A,C
            OR A
            JR Z,no_copy
            CALL resync
            JR NZ,no_copy
            LD A,1
            LD (MODE),A
            CALL copy_again
            JR Z,taken
            LD HL,0FFFEh            ; the second copy did not read whole
            LD (DIFFS),HL
            XOR A
            LD (FAULT),A
            JR taken
            ENDIF
no_copy:    LD HL,0FFFFh
            LD (DIFFS),HL
taken:      LD A,1
            CP A
            RET
second:     LD HL,0FFFFh
            LD (DIFFS),HL
            IF COPIES
            CALL resync
            RET NZ
            XOR A
            LD (MODE),A
            CALL copy_again
            RET NZ
            LD HL,0FFFFh
            LD (DIFFS),HL
            LD A,2
            CP A
            ENDIF
            RET

copy_again: LD HL,(block_at)
            LD IX,(block_size)
            JR read_copy

; Skips to the next copy: at least GAP_SHORTS shorts, then its first long
; (Z). NZ when NO_COPY * 100h shorts come without a long: the layout sends
; each block once, and these shorts are the next gap's.
resync:     LD DE,0
resync_s:   CALL read_pulse
            JR C,resync_l
            INC DE
            LD A,D
            CP NO_COPY
            JR C,resync_s
            OR A
            RET
resync_l:   LD A,D                  ; a long: the copy, after enough shorts
            OR A
            JR NZ,found
            LD A,E
            CP GAP_SHORTS
            JR C,resync
found:      CP A
            RET

; Reads one copy: IX bytes to HL (or compared with them), then the checksum.
; The first byte's start pulse has been read. Returns Z when the checksum
; matches; NZ with FAULT set when it does not or a start pulse was short.
read_copy:  LD IY,0
            LD HL,0
            LD (DIFFS),HL
            LD HL,(block_at)
            LD A,IXH
            OR IXL
            JR Z,sum
bytes:      CALL read_byte
            RET NZ
            CALL take_byte
            CALL count_ones
            INC HL
            DEC IX
            LD A,IXH
            OR IXL
            JR NZ,bytes
sum:        LD (SUM_COUNTED),IY
            CALL read_byte
            RET NZ
            LD A,E
            LD (SUM_READ),A
            CALL read_byte
            RET NZ
            LD A,E
            LD (SUM_READ+1),A
            LD HL,(SUM_COUNTED)
            LD A,(SUM_READ)
            CP H
            JR NZ,bad_sum
            LD A,(SUM_READ+1)
            CP L
            RET Z
bad_sum:    LD A,2
            LD (FAULT),A
            OR A
            RET

; Stores E at HL, or compares it with (HL) and counts a difference.
take_byte:  LD A,(MODE)
            OR A
            JR NZ,compare
            LD (HL),E
            RET
compare:    LD A,E
            CP (HL)
            RET Z
            PUSH HL
            LD HL,(DIFFS)
            INC HL
            LD (DIFFS),HL
            POP HL
            RET

; Adds the 1 bits of E to IY.
count_ones: LD A,E
            LD D,8
ones:       ADD A,A
            JR NC,zero
            INC IY
zero:       DEC D
            JR NZ,ones
            RET

; Reads 8 bits into E, most significant first, then the pulse after them,
; which must be long: the next byte's start pulse, or the long that ends
; the copy. The byte is kept only after that pulse, in its long low half
; (in the B series' signal a short pulse's low half leaves too little
; time). Returns Z, or NZ with FAULT 1 when that pulse was short.
read_byte:  LD D,8
bits:       CALL read_pulse
            RL E
            DEC D
            JR NZ,bits
            CALL read_pulse
            JR NC,short_start
            CP A
            RET
short_start: LD A,1
            LD (FAULT),A
            OR A
            RET

; Waits for the next rising edge, then looks at the level at the read point:
; carry set when it is still high (a long pulse), and then waits for its
; fall, so that the long low half is left for the work between bytes. A
; short pulse returns at once: its low half is short (in the B series'
; signal 170 us), and a loader that waited for the level to be low on its
; next call, coming back after the next rise, would skip a pulse. The wait
; for the fall gives up after about 3 ms: an inverted recording holds its
; last pulse's high through the silence after it. Uses A, B.
read_pulse: XOR A
            IF TAPE_IO
rise:       IN A,(TAPE_POLL)
            AND TAPE_MASK
            JR Z,rise
            ELSE
rise:       LD A,(TAPE_POLL)
            AND TAPE_MASK
            JR Z,rise
            ENDIF
            LD B,DELAY_LOOPS
delay:      DJNZ delay
            REPT DELAY_NOPS
            NOP
            ENDM
            IF TAPE_IO
sample:     IN A,(TAPE_POLL)
            ELSE
sample:     LD A,(TAPE_POLL)
            ENDIF
            AND TAPE_MASK           ; clears carry
            RET Z
            IF TAPE_IO              ; B is 0: at most 256 turns, about 3 ms
fall:       IN A,(TAPE_POLL)
            ELSE
fall:       LD A,(TAPE_POLL)
            ENDIF
            AND TAPE_MASK
            JR Z,fell
            DJNZ fall
fell:       SCF
            RET

block_at    EQU WORK+22
block_size  EQU WORK+24
