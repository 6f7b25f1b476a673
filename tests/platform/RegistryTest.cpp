/*
 * Exercises the registry over a file-backed store in a temporary folder. String and integer values
 * keep their type when the file is reopened, and key paths match regardless of case and trailing
 * separators. Subkeys list and delete, and a damaged file raises rather than being rewritten. With
 * no installed store, the default TRegistry raises a logic error.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/ports/Registry.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

class RegistryFile : public ::testing::Test {
 protected:
  // The path points into a "sub" folder that only the damaged-file test creates by hand.
  std::string FileName() const { return folder_ / "sub/registry"; }
  testing::TempFolder folder_;
};

TEST_F(RegistryFile, ValuesKeepTheirTypeAcrossAReopenedFile) {
  {
    TFileRegistryStore store(FileName());
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quillo\\ReportSettings\\顺丰", true));
    reg.WriteString("mmPrintOffsetLeft", "1.5");
    reg.WriteString("Quoted", "a \"b\" \\ c\nd");
    reg.WriteInteger("Copies", -2);
  }
  TFileRegistryStore store(FileName());
  TRegistry reg(store);
  ASSERT_FALSE(reg.OpenKey("\\Software\\Quillo\\Missing", false));
  ASSERT_TRUE(reg.OpenKey("software\\quillo\\reportsettings\\顺丰\\", false));  // case and separators ignored
  EXPECT_EQ(reg.ReadString("MMPRINTOFFSETLEFT"), "1.5");
  EXPECT_EQ(reg.ReadString("Quoted"), "a \"b\" \\ c\nd");
  EXPECT_EQ(reg.ReadInteger("Copies"), -2);
  EXPECT_EQ(reg.ReadString("absent"), "");
  // Value names come back in the order they were written, not sorted.
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"mmPrintOffsetLeft", "Quoted", "Copies"}));
}

TEST_F(RegistryFile, AReadOfTheOtherTypeRaises) {
  TFileRegistryStore store(FileName());
  TRegistry reg(store);
  reg.OpenKey("\\A", true);
  reg.WriteString("text", "5");
  reg.WriteInteger("number", 5);
  EXPECT_THROW(reg.ReadInteger("text"), ERegistryException);
  EXPECT_THROW(reg.ReadString("number"), ERegistryException);
  // An absent value raises on an integer read, whereas ReadString of an absent name returns empty
  // text.
  EXPECT_THROW(reg.ReadInteger("absent"), ERegistryException);
  reg.WriteString("number", "now text");  // a write replaces the type
  EXPECT_EQ(reg.ReadString("number"), "now text");
}

TEST_F(RegistryFile, SubkeysListDeleteAndSurviveEmpty) {
  TFileRegistryStore store(FileName());
  TRegistry reg(store);
  reg.OpenKey("\\Software\\Quillo\\ReportSettings\\B", true);
  reg.OpenKey("\\Software\\Quillo\\ReportSettings\\A\\Deeper", true);
  reg.OpenKey("\\Software\\Quillo\\ReportSettings", false);
  // A is listed although only A\Deeper was opened, so opening a deep key with create also creates
  // its parents. Names come in creation order.
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"B", "A"}));
  EXPECT_TRUE(reg.DeleteKey("A"));
  EXPECT_FALSE(reg.KeyExists("\\Software\\Quillo\\ReportSettings\\A\\Deeper"));
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"B"}));
  EXPECT_FALSE(reg.DeleteValue("nothing"));
}

TEST_F(RegistryFile, ADamagedFileRaisesAndIsNotOverwritten) {
  std::filesystem::create_directories(folder_ / "sub");
  { std::ofstream(FileName()) << "[A]\n\"x\"=dword:12\n"; }
  TFileRegistryStore store(FileName());
  TRegistry reg(store);
  EXPECT_THROW(reg.OpenKey("\\A", true), ERegistryException);
  // A direct store write raises too, and the file's first line is unchanged afterwards.
  EXPECT_THROW(store.WriteValue("A", "y", {}), ERegistryException);
  std::ifstream in(FileName());
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "[A]");
}

TEST(Registry, NoInstalledStoreRaisesALogicError) {
  EXPECT_THROW(Registry(), std::logic_error);
  TMemoryRegistryStore store;
  ScopedRegistryStore scoped(store);
  TRegistry reg;
  EXPECT_TRUE(reg.OpenKey("X", true));
  EXPECT_TRUE(store.KeyExists("x"));
}

}  // namespace
}  // namespace quillo
