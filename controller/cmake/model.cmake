# The runner model's benchmark (instance tree parse and list rebuild), built into build/bench/.
if(TARGET vorn_testkit)
  vorn_add_bench(model_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/model_bench.cpp
                 LIBS vornctl_core vorn_testkit)
endif()
