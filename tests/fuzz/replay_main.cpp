// Runs a fuzz target outside libFuzzer: every file of its corpus, then a few
// thousand inputs made from them by fixed mutations, so the normal test build
// keeps the parsers honest under the sanitizers.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Arguments may be files or folders. A folder is read one level deep, and everything is loaded
// before the first run, since the mutations draw on the whole set.
int main(int argc, char** argv) {
  std::vector<std::vector<uint8_t>> inputs;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p = argv[i];
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(p, ec)) {
      for (auto& e : std::filesystem::directory_iterator(p)) files.push_back(e.path());
    } else {
      files.push_back(p);
    }
    for (auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  // With nothing loaded, one empty input stands in, so the target still runs and the modulo by
  // inputs.size() below never divides by zero.
  if (inputs.empty()) inputs.emplace_back();
  // A fixed seed, with no clock or device behind it, lets a failing run be repeated.
  uint32_t x = 12345;
  // Bits 16 to 30 of the state are returned, giving 0 to 32767.
  auto next = [&x] { return x = x * 1103515245u + 12345u, (x >> 16) & 0x7FFF; };
  size_t runs = 0;
  for (const auto& in : inputs) {
    LLVMFuzzerTestOneInput(in.data(), in.size());
    ++runs;
  }
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> m = inputs[next() % inputs.size()];
    int edits = 1 + static_cast<int>(next() % 8);
    for (int e = 0; e < edits; ++e) {
      switch (next() % 4) {
        case 0:
          if (!m.empty()) m[next() % m.size()] = static_cast<uint8_t>(next());
          break;
        case 1:
          // The extra 1 allows an insertion after the last byte.
          m.insert(m.begin() + static_cast<long>(m.empty() ? 0 : next() % (m.size() + 1)), static_cast<uint8_t>(next()));
          break;
        case 2:
          if (!m.empty()) m.erase(m.begin() + static_cast<long>(next() % m.size()));
          break;
        case 3:
          // The new size is at most the old one, so this cuts the tail: 10 bytes become 0 to 10.
          if (!m.empty()) m.resize(next() % (m.size() + 1));
          break;
      }
    }
    LLVMFuzzerTestOneInput(m.data(), m.size());
    ++runs;
  }
  std::printf("%zu inputs\n", runs);
  return 0;
}
