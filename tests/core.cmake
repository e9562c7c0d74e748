zt_add_test(text_test text_test.cpp LIBS zt_text)
zt_add_test(codec_test codec_test.cpp test_files.cpp LIBS zt_save)
zt_add_test(write_faults_test write_faults_test.cpp test_files.cpp LIBS zt_save)
