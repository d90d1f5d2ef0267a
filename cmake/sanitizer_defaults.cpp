// Runtime options of the sanitizer build, compiled into every program of it: the first report
// stops the program with a failing status, leaks are reported at exit, and LeakSanitizer reads
// the project's suppression file (the JVM's own allocations only).
//
// The sanitizer runtimes look these functions up by name at start; options given in
// ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS are applied after them.
extern "C" {

__attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "detect_leaks=1:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1:"
         "strict_string_checks=1:check_initialization_order=1:detect_invalid_pointer_pairs=0";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
  return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}

__attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "suppressions=" SPROUT_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

}  // extern "C"
