# Mixing 41 playing channels into the output.
add_executable(bench_sound_mix ${CMAKE_CURRENT_SOURCE_DIR}/sound_mix_bench.cpp)
target_link_libraries(bench_sound_mix PRIVATE vn_platform benchmark::benchmark)

# The stream player's refill of one quarter beside a plain libvorbisfile
# decode (tracks made by sox and oggenc through the sound fixtures).
if(TARGET vn_sound_fixtures)
  add_executable(bench_stream_refill ${CMAKE_CURRENT_SOURCE_DIR}/stream_refill_bench.cpp)
  target_link_libraries(bench_stream_refill PRIVATE vn_sound vn_sound_fixtures benchmark::benchmark)
endif()

# VANTIS's music ring: one refill of a 500 ms tick from an entry stream.
if(TARGET vn_sound_fixtures)
  add_executable(bench_vantis_refill ${CMAKE_CURRENT_SOURCE_DIR}/vantis_refill_bench.cpp)
  target_link_libraries(bench_vantis_refill PRIVATE vn_vantis_sound vn_sound_fixtures benchmark::benchmark)
endif()

# TRENK2's music ring in its 22050 Hz mode: one PCM and one IMA ADPCM refill
# of half a ring.
if(TARGET vn_sound_fixtures)
  add_executable(bench_trenk2_refill ${CMAKE_CURRENT_SOURCE_DIR}/trenk2_refill_bench.cpp)
  target_link_libraries(bench_trenk2_refill PRIVATE vn_trenk2_sound vn_sound_fixtures benchmark::benchmark)
endif()
