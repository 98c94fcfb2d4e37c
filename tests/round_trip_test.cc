// Convert, convert back, compare: one round trip for every pair of formats.
#include "end_to_end_fixture.h"

namespace {

// The middle name must be the one the first command derives from the input name, since it is
// passed to the second command as it stands.
struct RoundTrip {
  const char* there;
  const char* back;
  std::string input_name, middle_name;
  Bytes input;
  Bytes expected;  // the file the second conversion writes over the input
};

TEST_F(EndToEnd, RoundTripsKeepAttributeAddressesDataAndTheNameTheFormatsCarry) {
  const Bytes data = kCode + Bytes("\xFF\x80\x7F", 3);
  // Expected differs from input where a format normalises or loses something: "7f 12 fffe" returns
  // as "7F 0012 FFFE", CR padding in an mzt name returns as spaces, and a name sent through obj
  // becomes the base path, "game" padded to 6 or 17 characters.
  const RoundTrip cases[] = {
      {"objzep6", "p6zeobj", "game.obj", "game.p6", obj_file("_SOS 7f 12 fffe\n", data),
       obj_file("_SOS 7F 0012 FFFE\n", data)},
      {"objzemzt", "mztzeobj", "game.obj", "game.mzt", obj_file("_SOS 01 1200 1200\n", data),
       obj_file("_SOS 01 1200 1200\n", data)},
      {"p6zemzt", "mztzep6", "game.p6", "game.mzt", p6_file(0x03, 0xC000, 0x0000, "AB    ", data),
       p6_file(0x03, 0xC000, 0x0000, "AB    ", data)},
      {"p6zeobj", "objzep6", "game.p6", "game.obj", p6_file(0x03, 0xC000, 0x0000, "XYZ   ", data),
       p6_file(0x03, 0xC000, 0x0000, "game  ", data)},  // obj drops the name
      {"mztzep6", "p6zemzt", "game.mzt", "game.p6", mzt_file(0x01, "BARYON" + Bytes(11, '\r'), 0x1900, 0x1202, data),
       mzt_file(0x01, "BARYON" + Bytes(11, ' '), 0x1900, 0x1202, data)},
      {"mztzeobj", "objzemzt", "game.mzt", "game.obj",
       mzt_file(0x01, "RAM CHECK" + Bytes(8, '\r'), 0x1200, 0x1200, data),
       mzt_file(0x01, "game" + Bytes(13, ' '), 0x1200, 0x1200, data)},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(std::string(c.there) + " then " + c.back);
    // The cases share file names, so a leftover game.p6 could stand in for one that was not
    // written.
    start_afresh();
    write(c.input_name, c.input);
    // Where expected equals input, an untouched file would also match, so only these statuses show
    // that both conversions succeeded.
    EXPECT_EQ(0, run(c.there, {c.input_name}).status);
    EXPECT_EQ(0, run(c.back, {c.middle_name}).status);
    EXPECT_EQ(c.expected, read(c.input_name));
  }
}

}  // namespace
