#pragma once
// A scratch agent for the agent's Win32 tests: an agent package opened as the program package,
// an agent folder and a source folder under the temporary folder, the settings and information
// files written as INI text, and a robot that answers the agent's message boxes from inside
// their own message loop.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace agent_fixture {

constexpr const char* AgentName = "ProductAgent.exe";
constexpr const char* InfoName = "Product.info";
constexpr const char* SettingsName = "Product.original";
constexpr const char* Identity = "product-7";

bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
std::string CrLf(const std::string& text);  // every "\n" as CR LF
// A setup executable whose package carries the token of `identity`, padded with `padding`
// stored bytes so that it can be made large.
std::string UpdatePackage(const std::string& identity, size_t padding = 0);

class AgentTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // "[Section]\nKey=Value\n…" into the settings or information file of the agent folder.
  void WriteSettings(const std::string& text);
  void WriteInfo(const std::string& text);
  std::string root_, agentDir_, sourceDir_;
};

// Answers the next "OxMsgBox" of this thread with Escape and keeps its text.
class BoxAnswerer {
public:
  BoxAnswerer();
  ~BoxAnswerer();
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;
  const std::vector<std::string>& Texts() const { return texts_; }

private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  static inline BoxAnswerer* current_ = nullptr;
  UINT_PTR timer_ = 0;
  std::vector<HWND> answered_;
  std::vector<std::string> texts_;
};

}  // namespace agent_fixture
