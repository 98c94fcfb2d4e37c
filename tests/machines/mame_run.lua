-- Plays a WAV into MAME's machine running our loader, and writes what the
-- loader ended with, program by program (tests/machines/README.md). Run by
-- mame_machine.cc with -autoboot_script; it reads its orders from:
--   MC_WAV      the tape
--   MC_OUT      the results file (written to MC_OUT.tmp, then renamed: a
--               run is judged by this file, not by MAME's exit status)
--   MC_WORK     the loader's status block, in decimal
--   MC_NEXT     "1": tell the loader to look for the next program after each
--   MC_MOTOR    "1": keep the motor on (the B series' 8255 set-up stops it)
--   MC_SECONDS  emulated seconds to run
--   MC_PEEK     an address whose byte is written at the end, in decimal
-- Each line of the results: "program STATUS HEADER DATA" in hex (the status
-- block as the loader copied it when the program ended), then "end STATE".
local work = tonumber(os.getenv("MC_WORK"))
local seconds = tonumber(os.getenv("MC_SECONDS"))
local peek = tonumber(os.getenv("MC_PEEK") or "")
local out_path = os.getenv("MC_OUT")
local out = io.open(out_path .. ".tmp", "w")
local started = false
local ends = 0
local cassette, memory

local function hex(from, count)
  local bytes = {}
  for i = 0, count - 1 do bytes[#bytes + 1] = string.format("%02X", memory:read_u8((from + i) & 0xFFFF)) end
  return table.concat(bytes)
end

local function word(at) return memory:read_u8(at) + 256 * memory:read_u8(at + 1) end

local function take_program()
  local ended = work + 0x20
  local size = word(work + 0xF0 + 18)
  out:write("program ", hex(ended, 17), " ", hex(work + 0xF0, 128), " ", hex(word(ended + 13), size), "\n")
end

emu.register_frame_done(function()
  if not started then
    started = true
    memory = manager.machine.devices[":maincpu"].spaces["program"]
    if os.getenv("MC_NEXT") == "1" then memory:write_u8(work + 17, 0x4E) end
    local loaded = manager.machine.images[":cassette"]:load(os.getenv("MC_WAV"))
    out:write("cassette ", tostring(loaded), "\n")
    cassette = manager.machine.cassettes[":cassette"]
    cassette:play()
  end
  if os.getenv("MC_MOTOR") == "1" then cassette.motor_state = true end
  local now = memory:read_u8(work + 2)
  if now ~= ends then
    ends = now
    take_program()
  end
  if manager.machine.time:as_double() >= seconds then
    out:write("end ", memory:read_u8(work), "\n")
    if peek then out:write("peek ", memory:read_u8(peek), "\n") end
    out:close()
    os.rename(out_path .. ".tmp", out_path)
    -- MAME 0.251 with a script loaded often crashes on its way out: leave now.
    os.exit(0)
  end
end)
