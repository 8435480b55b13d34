#pragma once
// The app the engine's tests run as (see EngineTestEnvironment.cpp).
namespace engine_test {
inline constexpr const char* kAppName = "enginetest";
}
