# The benchmark of the JACK real-time callbacks (built into build/bench/).
vorn_add_bench(rt_callbacks_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/rt_callbacks_bench.cpp
               LIBS vornctl_core)
