// The content cipher of TRENK2's enciphered scenarios: its own tables
// (games/trenk2/script/trenk2_cipher_tables.cpp, made by
// tools/make_cipher_tables.py), shared by the loader and the scenario
// writer of the tests.
#pragma once
#include "script/scenario_cipher.h"

namespace trenk2 {

extern const engine::ScenarioCipherTables kTrenk2CipherTables;

const engine::ScenarioCipher& Trenk2Cipher();

}  // namespace trenk2
