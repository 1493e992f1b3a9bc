// The content cipher of SORBE's enciphered scenarios: its own tables
// (games/sorbe/script/sorbe_cipher_tables.cpp, made by
// tools/make_cipher_tables.py), shared by the loader and the scenario
// writer of the tests.
#pragma once
#include "script/scenario_cipher.h"

namespace sorbe {

extern const engine::ScenarioCipherTables kSorbeCipherTables;

const engine::ScenarioCipher& SorbeCipher();

}  // namespace sorbe
