# The user-view composition benchmark, built into build/bench/.
if(TARGET vorn_testkit AND TARGET vorn_userview)
  vorn_add_bench(userview_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/userview_bench.cpp
                 LIBS vornctl_core vorn_testkit)
endif()
