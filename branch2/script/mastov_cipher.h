// The content cipher of MASTOV's enciphered scenarios: its own tables
// (branch2/script/mastov_cipher_tables.cpp, made by
// tools/make_cipher_tables.py), shared by the loader and the scenario
// writer of the tests and the demo.
#pragma once
#include "script/scenario_cipher.h"

namespace branch2 {

extern const engine::ScenarioCipherTables kMastovCipherTables;

const engine::ScenarioCipher& MastovCipher();

}  // namespace branch2
