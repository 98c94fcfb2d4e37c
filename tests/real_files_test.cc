// Conversions of real obj and mzt files that other people wrote. They are read
// from the folder beside the project; without it these tests are skipped.
#include <cstdio>

#include "end_to_end_fixture.h"

namespace {

fs::path real_files() {
  const char* override_dir = std::getenv("CONVERTER_REALFILES_DIR");
  return override_dir != nullptr && *override_dir != '\0' ? override_dir : CONVERTER_REALFILES_DIR;
}

#define SKIP_WITHOUT_REAL_FILES() \
  if (!fs::is_directory(real_files())) GTEST_SKIP() << "no real files at " << real_files() << ": these tests need them"

std::string values_line(unsigned attr, unsigned dtadr, unsigned exadr, unsigned size) {
  char line[64];
  std::snprintf(line, sizeof line, "ATTR:%02Xh DTADR:%04Xh EXADR:%04Xh SIZE:%04Xh\n", attr, dtadr, exadr, size);
  return line;
}

std::string obj_header(unsigned attr, unsigned dtadr, unsigned exadr) {
  char line[32];
  std::snprintf(line, sizeof line, "_SOS %02X %04X %04X\n", attr, dtadr, exadr);
  return line;
}

unsigned le16_at(const Bytes& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// Checks that `back`, an mzt file the converter wrote, carries the attribute,
// size, both addresses and data block of the real file `original`.
void expect_same_values_and_data(const Bytes& original, const Bytes& back, unsigned size) {
  ASSERT_EQ(128u + size, back.size());
  EXPECT_EQ(original.substr(0, 1), back.substr(0, 1)) << "ATTR";
  EXPECT_EQ(original.substr(18, 6), back.substr(18, 6)) << "SIZE, DTADR and EXADR";
  EXPECT_EQ(Bytes(104, '\0'), back.substr(24, 104)) << "reserved area";
  EXPECT_TRUE(same_bytes(original.substr(128, size), back.substr(128)));
}

// The header values of each file, as its README gives them.
struct RealMzt {
  const char* file;
  const char* name;   // the name as the six commands take it: the field's first word
  const char* shown;  // the name's bytes as the machine shows them: up to the first CR or NUL
  unsigned attr, size, dtadr, exadr;
  // As mcconv writes it, where that differs: a byte with no character of
  // the Sharp code as its escape.
  const char* text = nullptr;
};
const RealMzt kRealMzt[] = {
    {"snail_8253-test.mzt", "8253", "8253 TEST", 0x01, 0x00F5, 0x1200, 0x1200},
    {"snail_Baryon-2.mzt", "BARYON-B", "BARYON-B", 0x01, 0x635B, 0x1900, 0x1202},
    {"snail_Baryon.mzt", "BARYON", "BARYON", 0x01, 0x0D51, 0x1200, 0x1200},
    {"snail_ST-2.1.16.mzt", "ST-2", "ST-2", 0x01, 0x3F13, 0x1C00, 0x1C00},
    {"snail_joystick-mz1x03-test.mzt", "MZ-1X03", "MZ-1X03 TEST", 0x01, 0x044A, 0x1200, 0x1200},
    {"snail_memory-dirtinizer.mzt", "MEM", "MEM DIRTINIZER", 0x01, 0x001B, 0x1200, 0x1200},
    {"snail_ram-check.mzt", "RAM", "RAM CHECK", 0x01, 0x026C, 0x1200, 0x1200},
    {"snail_sound-test1.mzt", "SOUND", "SOUND TEST1", 0x01, 0x01F6, 0x1200, 0x1200},
    {"snail_sound-test4.mzt", "SOUND", "SOUND TEST 4", 0x01, 0x131F, 0x1200, 0x1200},
    {"snail_test-sccz.mzt", "TEST-SCCZ", "TEST-SCCZ", 0x01, 0x0113, 0x1200, 0x1200},
    {"snail_test-sdcc.mzt", "TEST-SDCC", "TEST-SDCC", 0x01, 0x014B, 0x1200, 0x1200},
    {"takamin_CPIR.mzt", "CPIR.mzt", "CPIR.mzt", 0x01, 0x0210, 0x1200, 0x1200, "CPIR.{6D}{7A}{74}"},
};

class RealFiles : public EndToEnd {
 protected:
  // Empties the folder and puts a copy of the real mzt file there as `name`.
  // Returns the file's bytes.
  Bytes copy_in(const RealMzt& file, const std::string& name) {
    start_afresh();
    const Bytes original = read_file(real_files() / "mzt" / file.file);
    write(name, original);
    return original;
  }
};

TEST_F(RealFiles, ObjFilesKeepTheirDataBlockByteForByte) {
  SKIP_WITHOUT_REAL_FILES();
  for (const char* stem : {"testPause", "testWopen"}) {
    SCOPED_TRACE(stem);
    start_afresh();
    const Bytes raw = read_file(real_files() / "obj" / (std::string(stem) + ".raw.bin"));
    ASSERT_FALSE(raw.empty());
    const std::string input = std::string(stem) + ".obj";
    write(input, read_file(real_files() / "obj" / input));
    const CommandResult result = run_as("objzeobj", {input});
    EXPECT_EQ(values_line(0x01, 0x3000, 0x3000, static_cast<unsigned>(raw.size())) + input + " -> " + input + "\n",
              result.out);
    EXPECT_EQ(0, result.status);
    EXPECT_TRUE(same_bytes(obj_header(0x01, 0x3000, 0x3000) + raw, read(input)));
  }
}

TEST_F(RealFiles, MztToObjAndBackKeepsValuesAndData) {
  SKIP_WITHOUT_REAL_FILES();
  for (const RealMzt& file : kRealMzt) {
    SCOPED_TRACE(file.file);
    const Bytes original = copy_in(file, "in/" + std::string(file.file));
    ASSERT_GE(original.size(), 128u + file.size);
    const Bytes data = original.substr(128, file.size);  // later records are not part of it
    const std::string file_name = file.file;
    const std::string stem = file_name.substr(0, file_name.find('.'));  // the base path rule

    CommandResult result = run("mztzeobj", {"in/" + std::string(file.file)});
    const std::string values = values_line(file.attr, file.dtadr, file.exadr, file.size);
    EXPECT_EQ(values + "in/" + file.file + " -> in/" + stem + ".obj\n", result.out);
    EXPECT_EQ(0, result.status);
    EXPECT_TRUE(same_bytes(obj_header(file.attr, file.dtadr, file.exadr) + data, read("in/" + stem + ".obj")));

    result = run("objzemzt", {"in/" + stem + ".obj"});
    EXPECT_EQ(values + "in/" + stem + ".obj -> in/" + stem + ".mzt\n", result.out);
    EXPECT_EQ(0, result.status);
    const Bytes back = read("in/" + stem + ".mzt");
    expect_same_values_and_data(original, back, file.size);
    // obj carries no name: the mzt name is the base path, cut to 17 characters.
    const std::string name = ("in/" + stem).substr(0, 17);
    EXPECT_EQ(name + Bytes(17 - name.size(), ' '), back.substr(1, 17));
  }
}

TEST_F(RealFiles, MztToP6AndBackKeepsValuesDataAndSixCharactersOfTheName) {
  SKIP_WITHOUT_REAL_FILES();
  for (const RealMzt& file : kRealMzt) {
    SCOPED_TRACE(file.file);
    const Bytes original = copy_in(file, "tape.mzt");
    ASSERT_GE(original.size(), 128u + file.size);
    const Bytes data = original.substr(128, file.size);

    CommandResult result = run("mztzep6", {"tape.mzt"});
    EXPECT_EQ(values_line(file.attr, file.dtadr, file.exadr, file.size) + "tape.mzt -> tape.p6\n", result.out);
    EXPECT_EQ(0, result.status);
    const Bytes p6 = read("tape.p6");
    const std::string name6 = std::string(file.name).substr(0, 6);
    EXPECT_TRUE(same_bytes(p6_file(file.attr, file.dtadr, file.exadr, name6 + Bytes(6 - name6.size(), ' '), data), p6));

    std::remove((dir_ / "tape.mzt").c_str());
    result = run("p6zemzt", {"tape.p6"});
    EXPECT_EQ(0, result.status);
    const Bytes back = read("tape.mzt");
    expect_same_values_and_data(original, back, file.size);
    EXPECT_EQ(name6 + Bytes(17 - name6.size(), ' '), back.substr(1, 17));
    EXPECT_EQ(le16_at(original, 18), file.size) << "README and file disagree";
  }
}

TEST_F(RealFiles, InfoJsonGivesTheValuesTheReadmeLists) {
  SKIP_WITHOUT_REAL_FILES();
  for (const RealMzt& file : kRealMzt) {
    SCOPED_TRACE(file.file);
    const Bytes original = copy_in(file, file.file);
    const CommandResult result =
        run_program(dir_.string(), command_path(CONVERTER_EXECUTABLE), {"info", "--json", file.file});
    EXPECT_EQ(0, result.status) << result.err;
    // The first record; snail_Baryon.mzt holds two more, whose bytes follow.
    const bool image = std::string(file.file) == "snail_Baryon.mzt";
    const std::string name_hex = hex_digits(file.shown);
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "{\"file\":\"%s\",\"record\":1,\"format\":\"mzt\",\"attr\":%u,\"dtadr\":%u,\"exadr\":%u,"
                  "\"size\":%u,\"present\":%u,\"name\":\"%s\",\"name_hex\":\"%s\",\"trailing\":%zu%s}\n",
                  file.file, file.attr, file.dtadr, file.exadr, file.size, file.size,
                  file.text != nullptr ? file.text : file.shown, name_hex.c_str(),
                  image ? 0 : original.size() - 128 - file.size,
                  hex_values(file.attr, file.dtadr, file.exadr, file.size).c_str());
    EXPECT_EQ(expected, result.out.substr(0, result.out.find('\n') + 1));
    // Converted by mcconv, the name goes on as the machine shows it, cut to
    // the field: 6 characters for p6.
    ASSERT_GE(2, run_program(dir_.string(), command_path(CONVERTER_EXECUTABLE),
                             {"convert", "--to", "p6", "-f", "-o", "shown.p6", file.file})
                     .status);  // 2 for the image of several records: its first is converted
    const std::string name6 = std::string(file.shown).substr(0, 6);
    EXPECT_EQ(name6 + Bytes(6 - name6.size(), ' '), read("shown.p6").substr(10, 6));
  }
  for (const char* stem : {"testPause", "testWopen"}) {
    SCOPED_TRACE(stem);
    start_afresh();
    const std::string input = std::string(stem) + ".obj";
    write(input, read_file(real_files() / "obj" / input));
    const std::size_t size = read_file(real_files() / "obj" / (std::string(stem) + ".raw.bin")).size();
    const CommandResult result =
        run_program(dir_.string(), command_path(CONVERTER_EXECUTABLE), {"info", "--json", input});
    EXPECT_EQ("{\"file\":\"" + input +
                  "\",\"record\":1,\"format\":\"obj\",\"attr\":1,\"dtadr\":12288,\"exadr\":12288,\"size\":" +
                  std::to_string(size) + ",\"present\":" + std::to_string(size) +
                  ",\"name\":null,\"name_hex\":null,\"trailing\":0" +
                  hex_values(1, 0x3000, 0x3000, static_cast<unsigned>(size)) + "}\n",
              result.out);
  }
}

}  // namespace
