// The content cipher of PELIM's enciphered scenarios: its own tables
// (games/pelim/script/pelim_cipher_tables.cpp, made by
// tools/make_cipher_tables.py), shared by the loader and the scenario
// writer of the tests.
#pragma once
#include "script/scenario_cipher.h"

namespace pelim {

extern const engine::ScenarioCipherTables kPelimCipherTables;

const engine::ScenarioCipher& PelimCipher();

}  // namespace pelim
