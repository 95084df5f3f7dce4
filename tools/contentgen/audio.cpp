#include "audio.h"

#include <espeak-ng/speak_lib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <sstream>

extern char** environ;

namespace contentgen {

bool runProgram(const std::vector<std::string>& argv, std::string& error) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    error = "cannot run " + argv[0] + ": " + std::strerror(rc);
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string cmd;
    for (const auto& a : argv) cmd += a + " ";
    error = "failed: " + cmd;
    return false;
  }
  return true;
}

bool synthesiseOgg(const std::string& outPath, const std::string& effects, std::string& error) {
  std::vector<std::string> argv = {"sox", "-R", "-V1", "-n", "-r", "44100", "-c", "1", "-C", "3", outPath};
  std::istringstream in(effects);
  std::string word;
  while (in >> word) argv.push_back(word);
  return runProgram(argv, error);
}

bool encodePcmOgg(const std::string& rawPath, int rate, const std::string& outPath, std::string& error) {
  return runProgram({"sox", "-R", "-V1", "-t", "raw", "-r", std::to_string(rate), "-e", "signed", "-b", "16", "-c", "1",
                     rawPath, "-C", "3", outPath, "pad", "0", "0.25"},
                    error);
}

namespace {
int onSynth(short* wav, int n, espeak_EVENT* ev) {
  if (!ev) return 0;
  auto* out = static_cast<Narration*>(ev->user_data);
  if (!out) return 0;
  if (wav && n > 0) out->pcm.insert(out->pcm.end(), wav, wav + n);
  for (; ev->type != espeakEVENT_LIST_TERMINATED; ++ev)
    if (ev->type == espeakEVENT_WORD && ev->text_position > 0 && ev->length > 0) {
      out->eventOffsets.push_back(static_cast<std::size_t>(ev->text_position - 1));
      out->eventMs.push_back(ev->audio_position);
    }
  return 0;
}
}  // namespace

Narrator::Narrator() {
  rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
  if (rate_ > 0) espeak_SetSynthCallback(onSynth);
}

Narrator::~Narrator() {
  if (rate_ > 0) espeak_Terminate();
}

bool Narrator::setVoice(const std::string& lang, int wordsPerMinute) {
  if (espeak_SetVoiceByName(lang.c_str()) != EE_OK) return false;
  espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
  espeak_SetParameter(espeakPITCH, 60, 0);
  return true;
}

bool Narrator::speak(const std::string& text, Narration& out) {
  out = Narration{};
  out.rate = rate_;
  if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &out) != EE_OK)
    return false;
  espeak_Synchronize();
  out.totalMs = static_cast<int>(out.pcm.size() * 1000 / static_cast<std::size_t>(rate_));
  return !out.pcm.empty();
}

}  // namespace contentgen
