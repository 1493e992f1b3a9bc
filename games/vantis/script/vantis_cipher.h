// The content cipher of VANTIS's enciphered scenarios: its own tables
// (games/vantis/script/vantis_cipher_tables.cpp, made by
// tools/make_cipher_tables.py), shared by the loader and the scenario
// writer of the tests.
#pragma once
#include "script/scenario_cipher.h"

namespace vantis {

extern const engine::ScenarioCipherTables kVantisCipherTables;

const engine::ScenarioCipher& VantisCipher();

}  // namespace vantis
