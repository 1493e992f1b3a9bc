// The content cipher of DORVA's enciphered scenarios: its own tables
// (games/dorva/script/dorva_cipher_tables.cpp, made by
// tools/make_cipher_tables.py), shared by the loader and the scenario
// writer of the tests.
#pragma once
#include "script/scenario_cipher.h"

namespace dorva {

extern const engine::ScenarioCipherTables kDorvaCipherTables;

const engine::ScenarioCipher& DorvaCipher();

}  // namespace dorva
