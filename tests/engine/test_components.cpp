/*
 * Registers Recorder, a component the tests share, with the engine.
 */
#include "support/test_components.hpp"

JP_REGISTER_COMPONENT(testing_support::Recorder);
