#pragma once
// ondrix-pack settings, info, inform and explain: the files through which a vendor publishes an
// update to installed agents, written and checked by the agent's own rules.
#include <string>
#include <vector>

#include "common/console.h"
#include "common/options.h"

const std::vector<OptionSpec>& SettingsOptionSpecs();
const std::vector<OptionSpec>& InfoOptionSpecs();
const std::vector<OptionSpec>& InformOptionSpecs();
const std::vector<OptionSpec>& ExplainOptionSpecs();

// The help text and options of settings, info, inform or explain; null for other commands.
const char* AgentCommandHelp(const std::string& command);
const std::vector<OptionSpec>* AgentCommandSpecs(const std::string& command);
int RunAgentCommand(const std::string& command, const ParsedArgs& args, Console& console,
                    std::string& usageError);

// Each returns the exit status; a wrong command line gives ExitUsage with `usageError` set
// (the caller prints it with its hint), any other refusal one line on Err and ExitFailed.
int RunSettings(const ParsedArgs& args, Console& console, std::string& usageError);
int RunInfo(const ParsedArgs& args, Console& console, std::string& usageError);
int RunInform(const ParsedArgs& args, Console& console, std::string& usageError);
int RunExplain(const ParsedArgs& args, Console& console, std::string& usageError);

// The options of `settings` that set a key: "--version" for VersionOriginal and so on; the
// [AutoUpdate] texts go through "--text KEY=VALUE".
struct SettingsOption {
  const char* Option;
  const char* Section;
  const char* Key;
};
const std::vector<SettingsOption>& SettingsKeyOptions();

// The builder's English wording of the texts the agent itself leaves empty, written unless
// the author gives others.
const std::vector<std::pair<const char*, const char*>>& DefaultAgentTexts();
