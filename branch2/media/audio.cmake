# MASTOV's sound manager and mixer lines over the shared sound code (its
# stream player is the shared library's branch2_stream_player). Included
# from the folder above or from a CMakeLists.txt of this folder alike.
add_library(vn_branch2_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mixer_volume.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sound_manager.cpp
)
target_link_libraries(vn_branch2_audio PUBLIC vn_sound)
