# Mixing 41 playing channels into the output.
add_executable(bench_sound_mix ${CMAKE_CURRENT_SOURCE_DIR}/sound_mix_bench.cpp)
target_link_libraries(bench_sound_mix PRIVATE vn_platform benchmark::benchmark)
