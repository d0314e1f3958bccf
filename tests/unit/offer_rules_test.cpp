// What a downloaded information file may name: its locations and the product's program.
#include <gtest/gtest.h>

#include <string>

#include "agent/offer_rules.h"
#include "util/text.h"

namespace {

TEST(OfferRules, LocationsOfTheInformationFile) {
  struct Case {
    const char* offered;
    const char* own;
    bool allowed;
  };
  const Case cases[] = {
      {"http://updates.example.com/p", "http://updates.example.com", true},
      {"HTTPS://updates.example.com", "http://updates.example.com", true},
      {"  http://host/p  ", "https://host", true},
      // A file from the web cannot send the agent to a folder, a share or a bare name.
      {"C:\\Windows\\System32", "http://updates.example.com", false},
      {"\\\\evil\\share", "http://updates.example.com", false},
      {"//evil/share", "https://updates.example.com", false},
      {"file://evil/share", "http://updates.example.com", false},
      {"updates.example.com/p", "http://updates.example.com", false},
      {"httpx://host", "http://host", false},
      {"", "http://host", false},
      // An administrator's folder or share as the agent's own location keeps them usable.
      {"\\\\fileserver\\updates\\new", "\\\\fileserver\\updates", true},
      {"D:\\updates", "E:\\cd", true},
      {"http://host/p", "\\\\fileserver\\updates", true},
      // Without a location of its own nothing but the web is trusted.
      {"C:\\updates", "", false},
      {"C:\\updates", "   ", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OfferedLocationAllowed(c.offered, c.own), c.allowed) << c.offered << " / " << c.own;
}

TEST(OfferRules, PathBelowAFolder) {
  struct Case {
    const char* path;
    const char* folder;
    bool below;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Product\\product.exe", "C:\\Program Files\\Product", true},
      {"c:\\program files\\PRODUCT\\bin\\product.exe", "C:\\Program Files\\Product\\", true},
      {"C:/Program Files/Product/product.exe", "C:\\Program Files\\Product", true},
      {"\\\\server\\share\\app\\app.exe", "\\\\server\\share\\app", true},
      {"C:\\Program Files\\Product\\product.exe", "C:\\", true},
      // Outside, or made to look inside.
      {"C:\\Windows\\System32\\cmd.exe", "C:\\Program Files\\Product", false},
      {"C:\\Program Files\\Product2\\product.exe", "C:\\Program Files\\Product", false},
      {"C:\\Program Files\\Product", "C:\\Program Files\\Product", false},
      {"C:\\Program Files\\Product\\", "C:\\Program Files\\Product", false},
      {"C:\\Program Files\\Product\\..\\..\\Windows\\cmd.exe", "C:\\Program Files\\Product",
       false},
      {"C:\\Program Files\\Product\\.\\product.exe", "C:\\Program Files\\Product", false},
      {"C:\\Program Files\\Product\\\\product.exe", "C:\\Program Files\\Product", false},
      {"C:\\Program Files\\Product\\product.exe:evil", "C:\\Program Files\\Product", false},
      {"C:\\Program Files\\Product\\D:\\x.exe", "C:\\Program Files\\Product", false},
      {"\\\\?\\C:\\Program Files\\Product\\p.exe", "\\\\?\\C:\\Program Files\\Product", false},
      {"\\\\.\\C:\\Program Files\\Product\\p.exe", "\\\\.\\C:\\Program Files\\Product", false},
      {"product.exe", "C:\\Program Files\\Product", false},
      {"\\Program Files\\Product\\product.exe", "\\Program Files\\Product", false},
      {"C:Product\\product.exe", "C:Product", false},
      {"C:\\Program Files\\Product\\product.exe", "", false},
      {"C:\\Program Files\\Product\\product.exe", "Product", false},
      {"\\\\server\\share2\\app.exe", "\\\\server\\share", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPathBelow(c.path, c.folder), c.below) << c.path << " / " << c.folder;
}

// Shift-JIS "表" is 0x95 0x5C: its second byte is no separator, at the folder's end or inside.
TEST(OfferRules, PathBelowAFolderEndingInADoubleByteCharacter) {
  const TLeadBytes sjis = LeadBytesForCodePage(932);
  const std::string folder = "C:\\\x95\\";                 // C:\表
  EXPECT_TRUE(IsPathBelow(folder + "\\product.exe", folder, sjis));
  EXPECT_TRUE(IsPathBelow(folder + "\\product.exe", folder + "\\", sjis));
  EXPECT_TRUE(IsPathBelow(folder + "\\\x95\\\\p.exe", folder, sjis));
  EXPECT_FALSE(IsPathBelow(folder + "\\\\product.exe", folder, sjis));  // an empty element
  EXPECT_FALSE(IsPathBelow("C:\\\x95x\\product.exe", folder, sjis));  // another folder
  EXPECT_FALSE(IsPathBelow(folder + "\\..\\..\\cmd.exe", folder, sjis));
}

TEST(OfferRules, ProductProgramLiesInOneOfTheProductFolders) {
  const std::vector<std::string> folders = {"C:\\Product", "", "D:\\Shared\\Product"};
  EXPECT_TRUE(ProductProgramAllowed("C:\\Product\\product.exe", folders));
  EXPECT_TRUE(ProductProgramAllowed("D:\\Shared\\Product\\tool.exe", folders));
  EXPECT_FALSE(ProductProgramAllowed("C:\\Windows\\explorer.exe", folders));
  // An empty folder of the settings file is no folder at all, not the current drive's.
  EXPECT_FALSE(ProductProgramAllowed("\\product.exe", {""}));
  EXPECT_FALSE(ProductProgramAllowed("C:\\product.exe", {"", "  "}));
  EXPECT_FALSE(ProductProgramAllowed("C:\\Product\\product.exe", {}));
}

}  // namespace
