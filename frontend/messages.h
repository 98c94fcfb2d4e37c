// Every text the mcconv front end prints. Errors and warnings go to
// standard error as "mcconv: FILE: reason"; what was asked for to standard
// output.
#ifndef FRONTEND_MESSAGES_H_
#define FRONTEND_MESSAGES_H_

// Why a record is refused.
constexpr char kCannotRead[] = "cannot read: %s";
constexpr char kEmptyFile[] = "empty file";
// Both conversions are strings, so the compiler cannot notice swapped arguments: the first is the
// kind of file, since it stands before "file", the second the detail in brackets at the end.
constexpr char kCompressedSound[] = "%s file, a compressed sound: decode it to a WAV file first (%s)";
// A plain RIFF header holds its sizes in 32 bits. RF64 keeps the real ones elsewhere, so reading
// it as RIFF would take a filler for the length.
constexpr char kRf64Recording[] = "RF64 WAV (64-bit sizes): not supported; save the recording as a plain WAV";
// RIFX has the same chunks with the high byte of each number first: a size stored as 00 00 00 10
// is 16, but 268,435,456 when read as a plain WAV's.
constexpr char kRifxRecording[] = "RIFX WAV (big-endian): not supported; save the recording as a plain WAV";
// A raw binary carries no header that could give its load address, so the advice names both
// options together; kBinNeedsLoad refuses the first without the second.
constexpr char kNotMachineCode[] = "not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR";
// The same refusal for a page, where there is a box to tick and no option to type. The formats are
// written out in both texts, so a new one has to be added to each.
constexpr char kNotMachineCodeInPage[] =
    "not an obj, p6, mzt, hex or wav file; if it is a raw binary, tick \"raw binary\" and give its load address";
// A start that reads as a header, which guessing does not take for one.
constexpr char kHeaderSeen[] = "%s header for %zu bytes, %zu present: --from %s reads it";
// Takes three arguments where kHeaderSeen takes four, as it gives no count of bytes present. With
// that one's argument list the count would land on the last %s and be used as a pointer.
constexpr char kHeaderSeenInPipe[] = "%s header for %zu bytes: --from %s reads it";
// The first three of these ten bytes are also the marker that kWrongMarker gives for a p6 file, so
// three bytes cannot tell the two apart and more of the start has to be looked at.
constexpr char kBasicTape[] = "a PC-6001 BASIC tape (it starts with ten D3 bytes), not machine code";
// The text has no article, so the first argument brings its own, as in "too short for an obj
// header". The count must be an unsigned long long to match %llu.
constexpr char kTooShort[] = "too short for %s header (%llu bytes)";
// The three bytes have to be passed as unsigned values: D3 held in a signed char would be widened
// to FFFFFFD3 and printed with eight digits. The padding shows a byte of 0A as 0A, not A.
constexpr char kWrongMarker[] = "wrong marker bytes %02X %02X %02X (a p6 file starts with D3 D3 D3)";
constexpr char kNoSosLine[] = "no \"_SOS\" header line";
constexpr char kTooFewNumbers[] = "obj header with fewer than three numbers";
constexpr char kEmptyBlock[] = "empty data block";
// The SIZE value is shown with four hexadecimal digits, which end at FFFFh, or 65,535 bytes; a
// block of 65,536 would need 10000h.
constexpr char kBlockTooLarge[] = "data block of 65,536 bytes or more";
constexpr char kTooManyRecords[] = "more than %d records in one image";
// Ends in a colon and a space without a line end, so that a reason such as kNoDataBlock can follow
// directly. kListingLine is a prefix of the same kind.
constexpr char kProgramAt[] = "program %d at %s: ";  // before a program's problem
constexpr char kNoTapeSignal[] = "no tape signal found";
constexpr char kCutShort[] = "recording cut short";
constexpr char kInputChanged[] = "the input changed while it was read";
constexpr char kHeaderDamaged[] = "header checksum wrong in both copies";
constexpr char kDataDamaged[] = "data checksum wrong in both copies";
// The same, of a block that came once (the B series' and the fast signal's).
constexpr char kHeaderDamagedOnce[] = "header checksum wrong";
constexpr char kDataDamagedOnce[] = "data checksum wrong";
// Both copies read with the right checksum, yet they differ: one of them
// has bits flipped both ways.
constexpr char kHeaderCopiesDiffer[] = "the header's two copies differ, both with the right checksum";
constexpr char kDataCopiesDiffer[] = "the data block's two copies differ, both with the right checksum";
constexpr char kNoDataBlock[] = "no data block after the header";
constexpr char kOnlyEnd[] = "only its end was recorded";
// The loader is recorded at the standard speed and its program two or three times as fast (see
// --turbo in the help), so the loader can be read well while the part after it is not.
constexpr char kTurboUnread[] =
    "a turbo loader of ours with no program found after it: its turbo part is cut off or lost";
// The attribute, the addresses and the name belong to the header, so for a block that lacks one
// its length and its checksum are what is left to report.
constexpr char kHeaderless[] = "a block without a header, %zu bytes, checksum %s";
// The reason is a fragment as kWavProblems words them: no "mcconv:", no full stop and no line end,
// because more text stands around it.
constexpr char kBadRecording[] = "WAV header makes no sense: %s";
// For a format that has a name; kUnknownEncoding takes the number alone. The WAV format is a
// 16-bit field, so four digits hold any value: 85 is shown as 0x0055.
constexpr char kUnsupportedEncoding[] = "unsupported encoding: %s (WAV format 0x%04X); decode it to PCM first";
constexpr char kUnknownEncoding[] = "unsupported encoding: WAV format 0x%04X; decode it to PCM first";
// Why, in the order of WavProblem.
constexpr const char* kWavProblems[] = {
    "",
    "no \"RIFF....WAVE\" at the start",
    "no \"fmt \" chunk before the data",
    "no \"data\" chunk",
    "a chunk cut short",
    "samples neither PCM nor float",
    "0 channels, or more than 8",
    "a sample rate outside 4000 to 192000",
    "a sample size other than 8, 16, 24 or 32 bits (or float of 32 or 64)",
    "a frame size that does not match the channels and the sample size",
    "fewer channels than --channel asks for",
};

// Problems with one file, after "mcconv: FILE: ".
constexpr char kFileMessage[] = "mcconv: %s: %s\n";
// A reason without file name or line end, as kFileMessage adds both. Texts here that begin with
// "mcconv:" and end in a line end are whole messages: passed through kFileMessage they would show
// the prefix twice and leave a blank line.
constexpr char kCannotOpen[] = "cannot open: %s";
constexpr char kAlreadyExists[] = "already exists; --force replaces it";
constexpr char kIsTheInput[] = "is the input; --force rewrites it in place";
// Unlike kIsTheInput this offers no --force, since rewriting in place would put a drawing where
// the recording was.
constexpr char kPlotIsTheInput[] = "is the input: --plot draws into a file of its own";
constexpr char kPlotToStandardOutput[] =
    "mcconv: --plot -: the picture goes to a file (standard output has info's own lines)\n";
// Two inputs can lead to one output name: with -d DIR, a/game.obj and b/game.obj both become
// DIR/game.mzt. Replacing the first would lose a result of the same run, and the text names no
// option that allows it.
constexpr char kWrittenBefore[] = "its output %s was written in this run from another input; not replaced";
constexpr char kCannotCreate[] = "cannot create: %s";
// The new file is made beside the old one, so the permission that counts is the folder's: a file
// that is itself writable can still be refused here. The %s takes the cause.
constexpr char kFolderNotWritable[] =
    "cannot replace: the folder is not writable, and the new file is made there before it replaces this one (%s)";
constexpr char kCannotWrite[] = "cannot write: %s";
constexpr char kCannotMakeFolder[] = "cannot make the folder: %s";
// The number asked for comes first, then the total: 5 and 3 give "no record 5 (the image holds
// 3)". Both are int, so the compiler would accept them swapped.
constexpr char kNoSuchRecord[] = "no record %d (the image holds %d)";
constexpr char kPlotForOne[] = "mcconv: --plot draws one recording: give one FILE\n";
constexpr char kForceForPlot[] = "mcconv: --force replaces the picture --plot draws: give --plot SVG\n";
// The second argument is the plural ending, "s" or nothing, so that 1 gives "1 channel" and 2
// gives "2 channels". The other texts with %s straight after a noun work the same way.
constexpr char kNoSuchChannel[] = "the recording has %u channel%s";
// The first argument is the option, the second the format with its article: "--channel" and "an
// mzt" give "warning: --channel ignored: an mzt file is no recording".
constexpr char kOptionNotRecording[] = "warning: %s ignored: %s file is no recording";
// The value is shown as it was typed, as a string, so that one that is no number can be shown too.
// The upper limit matches the 8 channels beyond which kWavProblems refuses a recording.
constexpr char kBadChannel[] = "mcconv: --channel %s: give a channel of the recording, 1 to 8\n";
// The widths come in the order of --pulses: long high, long low, short high, short low. For a look
// at 300.0 to 400.0 us, say, a long's high half must last beyond 400, a short's must end before
// 300, and both halves of the short together must pass 400: 240 + 260 = 500 does, 100 + 200 = 300
// does not.
constexpr char kPulsesNotRead[] =
    "mcconv: warning: --pulses %u,%u,%u,%u: %s will not read these pulses: it looks at the level %.1f to %.1f us "
    "after each rising edge, where a long pulse must still be high, and a short one low and not yet over\n";
// The rate, the loader, the samples' spacing, its window and a rate that reads.
constexpr char kRateNotRead[] =
    "mcconv: warning: --rate %u: %s will not read this sound: its edges fall on samples %.1f us apart, which "
    "move a pulse's halves across its look at the level, %.1f to %.1f us after each rising edge; at %u it does\n";
// The record's attribute and execution address.
constexpr char kTurboNotCode[] =
    "warning: --turbo: attribute %02Xh is no machine-code program (01h), which the loader jumps to at its execution "
    "address, %04Xh; write it without --turbo for the machine's BASIC or its own loader";
// The loader's room, then the program's first and last byte.
constexpr char kTurboNoRoom[] =
    "warning: --turbo: the loader puts a program in %04Xh-%04Xh, and this one lies at %04Xh-%04Xh: on the machine it "
    "stops with NO ROOM";
// This is about mcconv's own reader, where kPulsesNotRead is about another's look at the level.
// The last limit is a ratio and must be passed as a double: at 1.5, say, a short pulse of 400 us
// needs a long one of 600 or more.
constexpr char kPulsesNotReadBack[] =
    "mcconv: warning: --pulses %u,%u,%u,%u: mcconv will not read these pulses back: it reads halves of %u us and "
    "more, a short pulse of up to %u us and a long of %.1f shorts or more\n";
constexpr char kPlotNotRecording[] = "not a recording: --plot draws the sound of a WAV file; nothing drawn";
constexpr char kSalvaged[] = "warning: %s; its best bytes are in %s, doubtful: %s";
// The end of a block begun before the recording, every byte of it read.
constexpr char kSalvagedWhole[] = "warning: %s; its best bytes are in %s, none doubtful";
// Takes two strings, without the list of doubtful places that kSalvaged ends with, and does not
// call the bytes the best ones.
constexpr char kBlockWritten[] = "warning: %s; its bytes are in %s";
// Starts with "; " because it is added to a finished reason: "data checksum wrong in both copies;
// --salvage writes what could be read".
constexpr char kSalvageHint[] = "; --salvage writes what could be read";
// The count is of the records left over, not of those in the image: with one converted out of
// three it is 2, and the ending is "s".
constexpr char kMoreRecords[] = "warning: %d more record%s ignored; --all-records converts each";
// A recording that ends inside a program after the one asked for, or
// after its header, before its data: "program 2 at 1:20: recording cut short".
constexpr char kLaterProgramCut[] = "warning: %s";
constexpr char kMoreRecordsListed[] = "warning: %d more record%s not listed; --all-records lists each";

// Why a BASIC listing is not tokenised.
constexpr char kListingLine[] = "line %zu: ";
// The text of a listing does not tell its dialect, and the dialects' programs differ, down to
// their load addresses: 4806, 505C and 6BCF in kListUsage.
constexpr char kListingNeedsMachine[] = "a BASIC listing is read in the BASIC of the machine given by --machine";
constexpr char kListingNoNumber[] = "a line of a listing starts with its number";
// 65535 is FFFF, the largest number that two bytes can hold.
constexpr char kListingNumberTooLarge[] = "a line number above 65535";
constexpr char kListingNotAscending[] = "line %u after line %u: the numbers must ascend";
// The character is passed as a string, since one character of UTF-8 can take several bytes; it
// must end in a null byte after that character. The braces and XX are printed as they stand.
constexpr char kListingNoCode[] = "'%s' is not a character of the machine: write the byte as {XX}";
// The byte is passed twice, once for the explanation and once for the escape to type: for A5 the
// text ends "write it as {A5}".
constexpr char kListingPrivateUse[] = "'%s' is byte %02X as another lister's own font shows it: write it as {%02X}";
constexpr char kListingEuropeanOnly[] =
    "'%s' is not a character of the machine: the European MZ-700's set alone has it, as {%02X}";
// Here %s holds the quote as found, which may take several bytes, and %c the plain one to type,
// which is a single byte.
constexpr char kListingPlainQuote[] = "'%s' is not a character of the machine: write %c in its place";
// One byte value has two meanings in a program: a character inside a string, REM or DATA, a
// keyword elsewhere. Whether a character can be stored therefore depends on where it stands, not
// on the character alone.
constexpr char kListingKeywordCode[] =
    "'%s' outside a string, REM or DATA: its code is a keyword's there (write it in capitals)";
// An opening brace is read as the start of an escape, not as itself. Names follow the same rule:
// ascii_character leaves both braces out, so name_text writes the ASCII byte 7B as {7B}.
constexpr char kListingBadEscape[] = "a '{' that starts no escape such as {A5}";
constexpr char kListingValueTooLarge[] = "a number too large for the machine's BASIC";
constexpr char kListingTooLarge[] = "the program grows beyond 64 KiB";

// Why an Intel HEX file is not read.
constexpr char kHexLine[] = "line %zu: %s";
constexpr char kHexNoColon[] = "an Intel HEX line starts with ':'";
// Two digits make one byte, so an odd number leaves the last byte half given.
constexpr char kHexOddDigits[] = "an odd number of hexadecimal digits";
constexpr char kHexNotHex[] = "a character that is no hexadecimal digit";
// The count covers the data bytes alone. A line also holds the count itself, two address bytes,
// the type and the checksum, so it must have the count plus five: the end record :00000001FF has
// count 00 and five bytes.
constexpr char kHexWrongLength[] = "the line holds more or fewer bytes than its count says";
// All bytes of a line, the checksum included, must add up to a multiple of 256: in :00000001FF, 01
// + FF = 100h.
constexpr char kHexBadChecksum[] = "checksum wrong";
constexpr char kHexUnknownType[] = "a record type other than 00 to 05";
// A line's own address has 16 bits, so FFFF is passed either through a base set by an extension
// record or by data that runs on: four bytes from FFFE would end at 10001.
constexpr char kHexBeyond64k[] = "an address beyond 64 KiB";
constexpr char kHexOverlap[] = "a byte that an earlier line gave already";
// A file cut off between two lines has a right checksum in each line it still holds, so the
// missing end record is what shows the loss.
constexpr char kHexNoEnd[] = "the file ends without its end record (:00000001FF)";
// Far above what a full 64 KiB needs: at 16 bytes a line that is 4,096 lines of 43 characters, or
// about 180,000 bytes with the line ends.
constexpr char kHexTooLong[] = "more than 4 MiB of Intel HEX";
// Happens when load address plus size exceeds 10000h: 0200h bytes loaded at FF00h fill FF00 to
// FFFF, and the other 0100h would lie at 0000 to 00FF.
constexpr char kHexWraps[] = "the program runs past FFFF to 0000, which Intel HEX's addresses cannot follow";
constexpr char kTrailingLeftOut[] = "warning: %llu byte%s after the data block left out";
// A note without "warning:", unlike kTrailingLeftOut. Contents that end at byte 300, for example,
// are padded to 384, which leaves 84 bytes; such a pad is shorter than 128 bytes.
constexpr char kTrailingPadNote[] = "%llu byte%s after the data block left out: a pad to a multiple of 128 bytes";
// The format is named twice in two forms: with its article before "header", as in "an mzt", and
// bare after --from, where it has to be a value the option takes.
constexpr char kHeaderKept[] =
    "warning: its first %zu bytes read as %s header, kept as program bytes; --from %s reads it as one";
// Records for 1200 to 120F and 1220 to 122F leave 16 bytes between them. A data block has no way
// to mark a gap, so those bytes need a value.
constexpr char kHexFilled[] = "warning: %zu byte%s between the Intel HEX records filled with zeros";

// What list says of a record's content.
constexpr char kUnknownBasic[] =
    "warning: a BASIC program of a dialect this tool does not know (loaded at %04X): shown as a hex dump";
// Needs a line that was already listed. kListingStopsAtStart, which has no %u, is for a stop
// before the first one, where a 0 would look like a real line number. The reason at the end is one
// such as kListingBrokenLink.
constexpr char kListingStops[] = "warning: the listing stops at byte %04X of the program, after line %u: %s";
constexpr char kListingStopsAtStart[] = "warning: the listing stops at byte %04X of the program, before any line: %s";
// Each line's length is what leads to the next line, so after a wrong one the start of the
// following line is unknown and the listing cannot go on.
constexpr char kListingBrokenLink[] = "a line's length does not lead to the next line";
constexpr char kListingNoEnd[] = "the program ends without its end mark (00 00)";
// Starts with ";", as kExecutionMark does, so that it reads as an assembler comment within the
// listing. The last %s has room for kExecutionOutside, which brings its own space: 256 bytes at
// 1200h end at 12FFh, so execution at 1300h is outside them.
constexpr char kDisassemblyHeading[] = "; %s: %u bytes loaded at %04Xh, execution at %04Xh%s\n";
constexpr char kExecutionOutside[] = " (outside the loaded bytes)";
constexpr char kExecutionMark[] = "  ; <- execution starts here";
// The three counts have to agree: 200 of 256 bytes present means 56 missing. The first is a size_t
// and the others are unsigned, as %zu and %u require.
constexpr char kShortBlock[] = "warning: short data block: %zu of %u bytes present, the missing %u written as zeros";
// Output names are made by replacing the input's extension, which standard input, having no name,
// cannot supply.
constexpr char kNoFileName[] = "no file name to name an output by: give -o PATH";
constexpr char kNotToTerminal[] = "binary data not written to a terminal; use -o FILE, or --force";
constexpr char kStandardOutput[] = "standard output";
constexpr char kStandardInput[] = "standard input";
// The length is split into minutes, seconds and tenths: 83.4 seconds are passed as 1, 23 and 4 and
// print as 1:23.4. The tenths must be 0 to 9 and the seconds below 60, so rounding has to carry:
// 59.97 becomes 1:00.0.
constexpr char kVerboseSound[] = "mcconv: %s: %llu:%02u.%u of sound, %llu samples at %u Hz, %s signal\n";
// A pulse file has a time unit in place of a sample rate, so the unit stands where kVerboseSound
// gives samples and Hz.
constexpr char kVerbosePulses[] = "mcconv: %s: %llu:%02u.%u of sound in %u us units, %s signal\n";
// From ATTR on the fields are those of kInfoValues, in the same order and widths; a change to one
// has to be made in the other to keep them alike.
constexpr char kVerboseLine[] = "mcconv: %s -> %s: %s ATTR:%02Xh DTADR:%04Xh EXADR:%04Xh SIZE:%04Xh\n";

// info's text output.
constexpr char kInfoValues[] = "%s ATTR:%02Xh DTADR:%04Xh EXADR:%04Xh SIZE:%04Xh";
constexpr char kInfoProblem[] = "  %s\n";  // below the record's line
constexpr char kListShortBlock[] = "warning: short data block: %zu of %u bytes present, the missing %u listed as zeros";
constexpr char kInfoShortBlock[] = "short data block: %zu of %u bytes present";
constexpr char kInfoTrailing[] = "%llu bytes after the data block";
// The last two take words such as kFirstCopy, kSecondCopy or kRebuilt: "at 0:12, header: first
// copy, data: rebuilt".
constexpr char kInfoFromTape[] = "at %s, header: %s, data: %s";  // a recording's program
constexpr char kInfoSignal[] = ", signal: %s, speed %.2f";       // after it, once its tape mark was read
// The pieces added after kInfoFromTape each start with ", " so that any of them can be left out
// without leaving a stray comma.
constexpr char kInfoCustomSignal[] = ", signal: %s";             // of other widths, measured: no speed
// The widths stand in the order --pulses takes them, so they can be carried over with commas for
// the slashes.
constexpr char kCustomSignal[] = "custom %u/%u/%u/%u us";        // a long's high and low, a short's
constexpr char kInfoChannel[] = ", channel %u of %u";            // and of a recording of several channels
constexpr char kFirstCopy[] = "first copy";
constexpr char kSecondCopy[] = "second copy";
constexpr char kRebuilt[] = "rebuilt";

// The command line.
constexpr char kTryHelp[] = "Try 'mcconv --help' for more information.\n";
constexpr char kTryCommandHelp[] = "Try 'mcconv %s --help' for more information.\n";
constexpr char kUnknownCommand[] = "mcconv: unknown command '%s'\n";
constexpr char kUnknownOption[] = "mcconv: unknown option '%s'\n";
constexpr char kTakesNo[] = "mcconv: %s takes no %s\n";
// No space follows the colon, so the names in the list must each bring their own in front: --f for
// convert gives "possibilities: --from --force --fast".
constexpr char kAmbiguous[] = "mcconv: option '%s' is ambiguous; possibilities:%s\n";
constexpr char kMissingValue[] = "mcconv: option '%s' needs a value\n";
constexpr char kUnknownFormat[] = "mcconv: unknown format '%s': use %s\n";  // the list from the table
constexpr char kNeedsTarget[] = "mcconv: %s needs --to FORMAT\n";
constexpr char kBadValue[] = "mcconv: %s %s: %s\n";  // option, value, why
// Digits are hexadecimal even without a prefix: 1200 means 4608, and 12345 is refused, being above
// FFFF.
constexpr char kNotAnAddress[] = "not a hexadecimal address from 0 to FFFF";
// The character, the target format in a sentence ("an mzt").
constexpr char kNameNotInCode[] = "mcconv: --name: '%.*s' is not a character of %s name: write the byte as {XX}\n";
constexpr char kNotAByte[] = "not a hexadecimal byte from 0 to FF";
// The highest number is one more than 16 bits can hold. The range is plain text here, so it does
// not follow a limit changed in the code.
constexpr char kBadRecord[] = "mcconv: --record %s: not a record number from 1 to 65536\n";
// Starts higher than the range accepted when reading, where kWavProblems allows recordings from
// 4000 on.
constexpr char kBadRate[] = "mcconv: --rate %s: not a sample rate from 8000 to 192000\n";
constexpr char kRateIsForSound[] = "mcconv: --rate is the sample rate of the sound: give --to wav\n";
constexpr char kUnknownMachine[] = "mcconv: unknown machine '%s': use %s\n";  // the list of machines
// The limits are arguments here, but kConvertUsage and kJoinUsage spell them out as 20 to 2000 and
// must be changed along with them.
constexpr char kBadPulses[] =
    "mcconv: --pulses %s: give LONG_HIGH,LONG_LOW,SHORT_HIGH,SHORT_LOW in microseconds, each %u to %u, "
    "the long pulse longer than the short one\n";
constexpr char kNoFastLayout[] = "mcconv: --fast: the signal of the %s has no fast layout; it is for the %s\n";
constexpr char kSignalIsForSound[] =
    "mcconv: --fast, --invert and --pulses shape the sound: give --to wav, lep, l16 or l50\n";
constexpr char kRateOfPulseFile[] = "mcconv: --rate: the unit of a %s pulse file is its timing\n";
constexpr char kTurboIsForSound[] = "mcconv: --turbo shapes the sound: give --to wav, lep, l16 or l50\n";
constexpr char kBadTurbo[] = "mcconv: --turbo '%s': give 2 or 3 (times the standard speed)\n";
constexpr char kTurboAlone[] = "mcconv: --turbo has pulses and a layout of its own: leave out --fast and --pulses\n";
// For a machine that the loader runs on at another speed: the help gives the MZ-80K speed 2, so 3
// ends here. kNoTurboAtAll is for one it does not run on at any speed.
constexpr char kNoTurbo[] = "mcconv: --turbo %u: our loader does not run on the %s at that speed\n";
constexpr char kNoTurboAtAll[] = "mcconv: --turbo %u: our loader does not run on the %s\n";
// A WAV file's sizes have 32 bits. At 44100 samples a second and one byte a sample, 4 GiB is
// reached after about 27 hours.
constexpr char kTooLongForWav[] = "too long for one WAV file (4 GiB)";
constexpr char kOutOfMemory[] = "out of memory";
constexpr char kOutputForOne[] = "mcconv: -o names one output: give one FILE, or use -d DIR\n";
constexpr char kOutputAndFolder[] = "mcconv: -o and -d cannot be used together\n";
constexpr char kRecordChoice[] = "mcconv: --record and --all-records cannot be used together\n";
constexpr char kAllRecordsOutput[] = "mcconv: --all-records makes one output per record: use -d DIR, not -o\n";
// With -o NAME the records get numbered names, but standard output is a single stream, with
// nothing to number.
constexpr char kAllRecordsToOutput[] =
    "mcconv: --all-records makes one output per record: -o NAME names them NAME-1, NAME-2, ..., not -o -\n";
constexpr char kBinNeedsLoad[] = "mcconv: --from bin needs --load ADDR\n";
constexpr char kNoFiles[] = "mcconv: no FILE given\n";
constexpr char kInfoNoBin[] = "mcconv: info shows headers, and a raw binary has none\n";
constexpr char kNotWritten[] = "mcconv: %s is read, not written: 'mcconv list' shows a BASIC program's listing\n";
// The three machines are also written out in kNoBasicOf and kConvertUsage; a further BASIC has to
// be added in all of them.
constexpr char kBasicNeedsMachine[] =
    "mcconv: --from basic needs the machine whose BASIC it is: --machine mz80k, mz80a or mz700\n";
constexpr char kNoBasicOf[] =
    "mcconv: --from basic: mcconv knows no BASIC of the %s: --machine mz80k, mz80a or mz700\n";
constexpr char kListingIsForConvert[] =
    "mcconv: %s reads records; a BASIC listing becomes one with 'mcconv convert --from basic --machine NAME'\n";
// What list shows is chosen by attribute and load address together, such as 05 at 6BCF for the
// MZ-700's BASIC, and a raw binary has neither.
constexpr char kListNoBin[] =
    "mcconv: list needs a record's header to tell its content: use convert to give a raw binary one\n";
constexpr char kJoinTargets[] =
    "mcconv: join writes mzt or p6 images, a wav recording or a pulse file; obj and bin hold one record\n";
constexpr char kJoinNeedsOutput[] = "mcconv: join needs -o IMAGE\n";
constexpr char kVersion[] = "mcconv %s\n";

// The literals join into one string, so each line needs its own line end. An error outweighs a
// warning in the exit status: a run with one of each ends with 1.
constexpr char kUsage[] =
    "Usage: mcconv COMMAND [OPTION]... FILE...\n"
    "Inspect, convert, split and join obj, p6 and mzt machine-code files, and\n"
    "turn them into the cassette's sound and back.\n"
    "\n"
    "Commands:\n"
    "  info      show each file's format, header values and problems\n"
    "  convert   convert files to another format; add, strip or fix headers\n"
    "  join      join files into one tape image (mzt, p6) or recording (wav)\n"
    "  list      show what is inside a program: BASIC listing, Z80 disassembly\n"
    "            or hex dump\n"
    "  help      show the help of a command\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "FORMAT is obj, p6, mzt, bin (a raw binary: the data block alone), wav\n"
    "(the sound of a cassette: written to play into a machine, read back from\n"
    "a recording), lep, l16 or l50 (the same sound as a pulse file for SD-card\n"
    "players, in 16 or 50 us units; read back as a recording is, found by the\n"
    "name's extension), hex (Intel HEX) or basic (a BASIC listing, read only).\n"
    "A FILE of - is standard input. 'mcconv COMMAND --help' tells more.\n"
    "Exit status: 0 when all went well, 1 on any error, 2 on warnings only.\n";

// The first literal ends in a space, not a line end, so "FILE..." continues the same line of
// output.
constexpr char kListUsage[] =
    "Usage: mcconv list [--hex] [--record N | --all-records] [--json] [--from FORMAT] [--machine NAME] [--channel N] "
    "FILE...\n"
    "Show what is inside a record of each FILE on standard output: a BASIC\n"
    "program (attribute 02 loaded at 4806, the MZ-80K's, or at 505C, the\n"
    "MZ-80A's; attribute 05 at 6BCF, the MZ-700's) as the machine lists it, in\n"
    "UTF-8, with {XX} for a byte that has no character; any other record as\n"
    "Z80 assembly from its load address. Nothing is written to disk.\n"
    "\n"
    "      --hex          a hex dump of any record, with the machine's characters\n"
    "      --record N     list record N of a tape image (default 1)\n"
    "      --all-records  list every record\n"
    "      --json         one JSON object per line of the listing\n"
    "      --from FORMAT  read every FILE as FORMAT (obj, p6, mzt, hex, wav, lep,\n"
    "                     l16 or l50)\n"
    "      --machine NAME a recording's signal is of this machine's family\n"
    "      --channel N    read channel N of a recording (1 to 8), not the one\n"
    "                     that carries the tape's rhythm\n"
    "  -h, --help         show this help and exit\n"
    "\n"
    "A BASIC listing goes back into a program with\n"
    "'mcconv convert --from basic --machine mz700 FILE.bas --to mzt'.\n";

// The exit status is tested in the order given: a file that cannot be read gives 1 even if another
// has a short block.
constexpr char kInfoUsage[] =
    "Usage: mcconv info [--json] [--report] [--plot SVG] [--force] [--from FORMAT] [--machine NAME] [--channel N] "
    "FILE...\n"
    "Show the format, header values (ATTR, DTADR, EXADR, SIZE), name and\n"
    "problems of each record of each FILE. Nothing is written to disk but the\n"
    "picture --plot draws.\n"
    "\n"
    "      --json         one JSON object per record, one per line\n"
    "      --report       for each program of a recording: where it starts and\n"
    "                     ends, its polarity, level and noise (a pulse file's\n"
    "                     unit), and each doubtful\n"
    "                     place with its time and the bytes it touches\n"
    "      --plot SVG     draw the recording into SVG: its level over time with\n"
    "                     every program and data block marked (read, rebuilt,\n"
    "                     damaged), the pulse widths, and each damaged place\n"
    "  -f, --force        replace an existing SVG, atomically\n"
    "      --from FORMAT  read as obj, p6, mzt, hex, wav, lep, l16 or l50 instead of\n"
    "                     recognising it\n"
    "      --machine NAME a recording's signal is of this machine's family (mz80k,\n"
    "                     mz80a, mz700, mz800, mz1500; mz80b, mz2000, mz2200),\n"
    "                     its speed counted from it: for a standard tape played\n"
    "                     so fast that it passes for a B-series one\n"
    "      --channel N    read channel N of a recording (1 to 8), not the one\n"
    "                     that carries the tape's rhythm\n"
    "  -h, --help         show this help and exit\n"
    "\n"
    "Exit status: 1 if a file cannot be read or is not a machine-code file,\n"
    "else 2 if a data block is short, else 0.\n";

// Numbers get a leading zero from ten records on so that names sort in tape order: without it
// NAME-10 would come before NAME-2.
constexpr char kConvertUsage[] =
    "Usage: mcconv convert --to FORMAT [OPTION]... FILE...\n"
    "Convert each FILE to FORMAT (obj, p6, mzt, bin for the data block alone,\n"
    "hex for Intel HEX, wav for the tape's sound, or lep, l16 or l50 for it as a\n"
    "pulse file). --from basic --machine NAME\n"
    "reads a BASIC listing, as 'mcconv list' prints it, into its program.\n"
    "The output goes beside the input, its last extension replaced: game.obj\n"
    "gives game.mzt. An existing file is never replaced without --force.\n"
    "\n"
    "  -t, --to FORMAT    the format to write\n"
    "      --from FORMAT  read as FORMAT instead of recognising it (bin needs --load)\n"
    "  -o, --output PATH  the output of a single FILE (- for standard output);\n"
    "                     with --all-records from standard input, the name its\n"
    "                     records are numbered after (tape.mzt: tape-1.mzt, ...)\n"
    "  -d, --directory DIR  put every output in DIR (made if missing)\n"
    "  -f, --force        replace existing files, atomically\n"
    "      --load ADDR    data (load) address, hexadecimal, 0 to FFFF\n"
    "      --exec ADDR    execution address (for bin: the load address)\n"
    "      --attr BYTE    attribute, hexadecimal, 0 to FF (for bin: 01)\n"
    "      --name NAME    program name, cut to the target's field; a byte with no\n"
    "                     character as {XX}, its two hex digits in braces\n"
    "      --record N     convert record N of a tape image (default 1)\n"
    "      --all-records  convert every record, to NAME-1.EXT, NAME-2.EXT, ...\n"
    "                     (NAME-01.EXT, ... of ten records or more)\n"
    "      --salvage      a program of a recording whose data block is damaged in\n"
    "                     every copy: write its best bytes to NAME.damaged.EXT,\n"
    "                     and say which are doubtful (exit status 2)\n"
    "      --rate HZ      samples a second of the sound (--to wav), 8000 to 192000;\n"
    "                     44100 if not given\n"
    "      --machine NAME the machine the sound is for: mz80k, mz80a, mz700 (the\n"
    "                     default), mz800 or mz1500 (the standard signal);\n"
    "                     mz80b, mz2000 or mz2200 (the B series' signal). Reading\n"
    "                     a recording: the family its signal is named after;\n"
    "                     a BASIC listing: the machine whose BASIC it is\n"
    "                     (mz80k, mz80a or mz700)\n"
    "      --channel N    read channel N of a recording (1 to 8), not the one\n"
    "                     that carries the tape's rhythm\n"
    "      --fast         each block once and short gaps, about half the time:\n"
    "                     the standard machines' own loaders take it\n"
    "      --invert       each pulse's low half first: try it where a machine\n"
    "                     does not read the sound as written\n"
    "      --pulses LONG_HIGH,LONG_LOW,SHORT_HIGH,SHORT_LOW\n"
    "                     other pulse widths, in microseconds, each 20 to 2000\n"
    "      --turbo 2|3    our turbo loader at the standard speed, then the program\n"
    "                     2 or 3 times as fast (MZ-700, 800, 1500; the MZ-80K and\n"
    "                     80A at 2); 88200 samples a second if --rate is not given\n"
    "  -v, --verbose      tell what was written, on standard error\n"
    "  -h, --help         show this help and exit\n"
    "\n"
    "Numbers are hexadecimal: 1200, 0x1200, $1200 or 1200h. Standard input (-,\n"
    "or no FILE when it is not a terminal) is written to standard output unless\n"
    "-o is given.\n";

// The header options apply to every record, so one --load gives all of them the same address. The
// sound options repeat kConvertUsage word for word in places and have to be changed in both. The
// higher default rate for --turbo halves the time between samples, from about 22.7 to 11.3 us,
// which its shorter pulses need.
constexpr char kJoinUsage[] =
    "Usage: mcconv join --to mzt|p6|wav|lep|l50 -o IMAGE [OPTION]... FILE...\n"
    "Write one tape image holding every record of every FILE, in the order\n"
    "given, each converted to the image's format; or, with --to wav, one\n"
    "recording of the tape's sound, one program after another.\n"
    "\n"
    "  -t, --to FORMAT    mzt, p6, wav, or lep (l16) or l50 (the sound as a pulse\n"
    "                     file)\n"
    "  -o, --output PATH  the image to write (- for standard output)\n"
    "      --from FORMAT  read every FILE as FORMAT instead of recognising it\n"
    "                     (bin needs --load)\n"
    "  -f, --force        replace an existing IMAGE, atomically\n"
    "      --load ADDR    data (load) address of every record, hexadecimal\n"
    "      --exec ADDR    execution address of every record\n"
    "      --attr BYTE    attribute of every record, hexadecimal, 0 to FF\n"
    "      --name NAME    program name of every record, cut to the field; a byte\n"
    "                     with no character as {XX}, its two hex digits in braces\n"
    "      --rate HZ      samples a second of the sound (--to wav); 44100 if not given\n"
    "      --machine NAME the machine the sound is for: mz80k, mz80a, mz700 (the\n"
    "                     default), mz800 or mz1500 (the standard signal);\n"
    "                     mz80b, mz2000 or mz2200 (the B series' signal). Reading\n"
    "                     a recording: the family its signal is named after.\n"
    "                     The B series' tapes leave 3 s between programs, for\n"
    "                     their deck's program search.\n"
    "      --channel N    read channel N of a recording (1 to 8), not the one\n"
    "                     that carries the tape's rhythm\n"
    "      --fast         each block once and short gaps, about half the time:\n"
    "                     the standard machines' own loaders take it\n"
    "      --invert       each pulse's low half first: try it where a machine\n"
    "                     does not read the sound as written\n"
    "      --pulses LONG_HIGH,LONG_LOW,SHORT_HIGH,SHORT_LOW\n"
    "                     other pulse widths, in microseconds, each 20 to 2000\n"
    "      --turbo 2|3    our turbo loader at the standard speed, then the program\n"
    "                     2 or 3 times as fast (MZ-700, 800, 1500; the MZ-80K and\n"
    "                     80A at 2); 88200 samples a second if --rate is not given\n"
    "  -v, --verbose      tell what was written, on standard error\n"
    "  -h, --help         show this help and exit\n";

#endif  // FRONTEND_MESSAGES_H_
