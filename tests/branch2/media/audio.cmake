# MASTOV's sound manager and mixer; channel 33 with the stream player's
# threads runs among the threaded tests.
vn_test(branch2_audio_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_manager_test.cpp ${CMAKE_CURRENT_LIST_DIR}/mixer_volume_test.cpp
        LIBS vn_branch2_audio vn_sound_fixtures vn_test_fixtures)
vn_test(branch2_music_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/music_channel_test.cpp
        LIBS vn_branch2_audio vn_branch2_storage vn_sound_fixtures THREADED)
