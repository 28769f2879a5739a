// A child for the end-to-end tests of quietrun. Usage: argv_recorder RECORD
// [args...]. Writes args, each followed by a NUL byte, to RECORD (through a
// temporary file and a rename, so a poller never sees half a record). While
// RECORD.hold exists it waits first, so a test can prove that quietrun did
// not wait for it. It also writes to its standard output and error, which
// quietrun must have put somewhere else than its own.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

bool Exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string record = argv[1];
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (Exists(record + ".hold") && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  std::fputs("argv_recorder: stdout\n", stdout);
  std::fputs("argv_recorder: stderr\n", stderr);
  const std::string temp = record + ".tmp";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) return 1;
  for (int i = 2; i < argc; ++i) {
    std::fputs(argv[i], out);
    std::fputc('\0', out);
  }
  if (std::fclose(out) != 0) return 1;
  return std::rename(temp.c_str(), record.c_str()) == 0 ? 0 : 1;
}
