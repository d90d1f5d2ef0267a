/*
 * Stands in for the Java side of the message bridge: it parses each JSON request, picks a result
 * from the current options and hands the answer back later through the Director's scheduler. One
 * table of choices drives the environment variables, the runner's flags and changes made while
 * running, and all of them go through applyChoice. A request is recorded, decoded and dispatched
 * by type; the answer's text is fixed at that moment, and only its delivery waits for the timer.
 * Pending timers are registered under the object's own address, so the destructor can drop them.
 * Analytics events get no answer and go to a file instead.
 */
#include "desktop/java_sim.h"

#include <jansson.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/runtime/clock.h"
#include "engine/runtime/director.h"
#include "engine/runtime/scheduler.h"

namespace {

const char* const kTag = "java-sim";

// Gives an empty string for a missing key, a value that is not a string, or an object that is
// null, since jansson's lookup returns null for each of these. Callers can therefore read fields
// of a request without checking its shape first.
std::string member(const json_t* object, const char* name) {
  const json_t* value = json_object_get(object, name);
  return json_is_string(value) ? std::string(json_string_value(value), json_string_length(value))
                               : std::string();
}

// The answer a real Java side sends: {"to_group":"Ads_Group","calling_method_name":S,
// "calling_method_params":{S:{"resultCode":code,"sku":sku}}}.
std::string resultText(const std::string& selector, int code, json_t* sku) {
  // The "o" format takes over the caller's reference to sku, so callers pass a fresh value and
  // don't release it.
  json_t* fields = json_pack("{s:i,s:o}", "resultCode", code, "sku", sku);
  json_t* params = json_object();
  json_object_setn_new(params, selector.data(), selector.size(), fields);
  json_t* message = json_pack("{s:s,s:s%,s:o}", "to_group", "Ads_Group", "calling_method_name",
                              selector.data(), selector.size(), "calling_method_params", params);
  // Stays empty when packing or dumping fails; answerLater takes an empty text as nothing to
  // deliver.
  std::string text;
  if (message) {
    if (char* dumped = json_dumps(message, JSON_COMPACT | JSON_ENSURE_ASCII)) {
      text = dumped;
      free(dumped);
    }
    // The message owns the nested objects by now, so this one release frees the whole tree.
    json_decref(message);
  }
  return text;
}

// Takes one to nine digits and nothing else, so signs and spaces are refused. Nine digits reach
// 999999999 at most, which fits an int, so atoi cannot overflow. On failure out keeps its value.
bool parseProduct(const std::string& text, int& out) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  out = std::atoi(text.c_str());
  return true;
}

bool parseDelay(const std::string& text, double& out) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // The empty text needs its own test, because strtod then stops on the terminator as if all had
  // been read. A leftover character refuses "2s", errno refuses "1e400", and the negated
  // comparison also refuses NaN, which a plain value < 0 would let through.
  if (text.empty() || *end != '\0' || errno != 0 || !(value >= 0) || value > 3600) return false;
  out = value;
  return true;
}

// The words of an outcome on the command line and in scripts.
template <class E>
struct Word {
  const char* text;
  E value;
};

// The inverse of pickWord over the same table; a value without a row gives an empty string.
template <class E, size_t N>
std::string wordOf(const Word<E> (&words)[N], E value) {
  for (const Word<E>& w : words)
    if (w.value == value) return w.text;
  return "";
}

// The match is exact and case-sensitive, and out is written only when a word is found.
template <class E, size_t N>
bool pickWord(const Word<E> (&words)[N], const std::string& text, E& out) {
  for (const Word<E>& w : words)
    if (text == w.text) {
      out = w.value;
      return true;
    }
  return false;
}

// These tables are read in both directions, so a word and a value may each appear only once for
// choicesOf and applyChoice to undo each other.
const Word<JavaSim::VideoOutcome> kVideoWords[] = {
    {"ok", JavaSim::VideoOutcome::Watched},
    {"none", JavaSim::VideoOutcome::NoneAvailable},
    {"skip", JavaSim::VideoOutcome::Skipped},
};
const Word<JavaSim::PurchaseOutcome> kPurchaseWords[] = {
    {"ok", JavaSim::PurchaseOutcome::Succeed},
    {"fail", JavaSim::PurchaseOutcome::Fail},
    {"cancel", JavaSim::PurchaseOutcome::Cancel},
    {"never", JavaSim::PurchaseOutcome::Never},
    {"twice", JavaSim::PurchaseOutcome::Twice},
};
const Word<bool> kSwitchWords[] = {{"on", true}, {"off", false}};

// Seventeen significant digits bring the same double back through parseDelay: 1.5 stays "1.5",
// while 0.1 becomes "0.10000000000000001".
std::string delayText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", seconds);
  return text;
}

// Every choice: its name (flag --sim-NAME, variable SPROUT_SIM_NAME, script "sim NAME"), the
// values it takes, the value a bare flag means (null: a value is needed), how it is read and
// how it is written.
struct Choice {
  const char* name;
  const char* values;
  const char* bare;
  bool (*apply)(const std::string& value, JavaSim::Options& options);
  std::string (*show)(const JavaSim::Options& options);
};

// The row order is the order in which choiceSynopses and choicesOf list the choices. Names must be
// lower-case a to z, because optionsFromEnvironment turns them into capitals by plain arithmetic.
const Choice kChoices[] = {
    {"video", "ok|none|skip", nullptr,
     [](const std::string& v, JavaSim::Options& o) { return pickWord(kVideoWords, v, o.video); },
     [](const JavaSim::Options& o) { return wordOf(kVideoWords, o.video); }},
    {"purchase", "ok|fail|cancel|never|twice", nullptr,
     [](const std::string& v, JavaSim::Options& o) {
       return pickWord(kPurchaseWords, v, o.purchase);
     },
     [](const JavaSim::Options& o) { return wordOf(kPurchaseWords, o.purchase); }},
    {"delay", "SECONDS", nullptr,
     [](const std::string& v, JavaSim::Options& o) { return parseDelay(v, o.answerDelay); },
     [](const JavaSim::Options& o) { return delayText(o.answerDelay); }},
    {"silent", "on|off", "on",
     [](const std::string& v, JavaSim::Options& o) { return pickWord(kSwitchWords, v, o.silent); },
     [](const JavaSim::Options& o) { return wordOf(kSwitchWords, o.silent); }},
};

const Choice* findChoice(const std::string& name) {
  for (const Choice& c : kChoices)
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace

bool JavaSim::applyChoice(const std::string& name, const std::string& value, Options& options) {
  const Choice* choice = findChoice(name);
  if (!choice) return false;
  // The reader works on a copy, so a refused value cannot leave the caller's options half changed.
  Options changed = options;
  // An empty value is replaced only where a bare meaning exists: "silent" with "" becomes "on",
  // while "delay" with "" reaches parseDelay and is refused.
  if (!choice->apply(value.empty() && choice->bare ? choice->bare : value, changed)) return false;
  options = changed;
  return true;
}

std::vector<std::string> JavaSim::choiceSynopses() {
  std::vector<std::string> out;
  for (const Choice& c : kChoices) out.push_back(std::string(c.name) + " " + c.values);
  return out;
}

std::vector<std::pair<std::string, std::string>> JavaSim::choicesOf(const Options& options) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Choice& c : kChoices) out.emplace_back(c.name, c.show(options));
  return out;
}

JavaSim::Options JavaSim::optionsFromEnvironment() {
  Options options;
  for (const Choice& c : kChoices) {
    std::string variable = "SPROUT_SIM_";
    for (const char* p = c.name; *p; ++p) variable.push_back(static_cast<char>(*p - 'a' + 'A'));
    const char* value = std::getenv(variable.c_str());
    // A variable that is set but empty still counts as given: SPROUT_SIM_SILENT= turns silence on,
    // and SPROUT_SIM_DELAY= is logged and ignored.
    if (value && !applyChoice(c.name, value, options)) {
      SPROUT_LOGW(kTag, "%s=%s is not understood; ignored", variable.c_str(), value);
    }
  }
  return options;
}

bool JavaSim::applyFlag(const std::string& arg, Options& options) {
  static const std::string prefix = "--sim-";
  if (arg.compare(0, prefix.size(), prefix) != 0) return false;
  // For "--sim-delay=2" the sign is at index 11 and the prefix is 6 long, so the name is the 5
  // characters "delay".
  const size_t equals = arg.find('=');
  const std::string name = arg.substr(
      prefix.size(), equals == std::string::npos ? std::string::npos : equals - prefix.size());
  const Choice* choice = findChoice(name);
  // An unknown name or a missing value makes the argument not ours, so optionsFromArgs leaves it
  // in the list for the runner.
  if (!choice || (equals == std::string::npos && !choice->bare)) return false;
  const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
  if (!applyChoice(name, value, options)) {
    SPROUT_LOGW(kTag, "%s is not understood; ignored", arg.c_str());
  }
  return true;
}

// Splits the argument as applyFlag does, but reports what applyFlag would pass over or only log.
// The error is written only on failure.
bool JavaSim::checkFlag(const std::string& arg, std::string& error) {
  static const std::string prefix = "--sim-";
  if (arg.compare(0, prefix.size(), prefix) != 0) {
    error = arg + " is not a --sim- flag";
    return false;
  }
  const size_t equals = arg.find('=');
  const std::string name = arg.substr(
      prefix.size(), equals == std::string::npos ? std::string::npos : equals - prefix.size());
  const Choice* choice = findChoice(name);
  if (!choice) {
    error = "unknown flag " + arg;
    return false;
  }
  if (equals == std::string::npos && !choice->bare) {
    error = prefix + name + " needs a value: " + prefix + name + "=" + choice->values;
    return false;
  }
  // The value is tried on throwaway options, so checking changes no settings.
  Options scratch;
  const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
  if (!applyChoice(name, value, scratch)) {
    error = prefix + name + " wants " + choice->values + ", not \"" + value + "\"" +
            (name == "delay" ? " (0..3600 seconds)" : "");
    return false;
  }
  return true;
}

JavaSim::Options JavaSim::optionsFromArgs(std::vector<std::string>& args) {
  // The environment is read first so that flags overwrite it; of two flags for one choice, the
  // later wins.
  Options options = optionsFromEnvironment();
  std::vector<std::string> rest;
  for (const auto& arg : args) {
    if (!applyFlag(arg, options)) rest.push_back(arg);
  }
  args.swap(rest);
  return options;
}

// This text is written by hand and not built from kChoices, so a new choice needs its line here
// too.
const char* JavaSim::usage() {
  return "  --sim-video=ok|none|skip       simulated videos: watched, none available, closed "
         "early\n"
         "  --sim-purchase=ok|fail|cancel|never|twice\n"
         "                                 simulated store purchases (never: no answer; twice:\n"
         "                                 the same answer twice)\n"
         "  --sim-delay=SECONDS            how long the simulated Java side takes to answer\n"
         "  --sim-silent[=on|off]          the simulated Java side never answers\n";
}

bool JavaSim::choose(const std::string& name, const std::string& value) {
  if (!applyChoice(name, value, options_)) return false;
  note("choice " + name + " " + value);
  return true;
}

std::vector<std::string> JavaSim::takeSent() {
  std::vector<std::string> out;
  out.swap(sent_);
  return out;
}

std::shared_ptr<JavaSim> JavaSim::install(const Options& options) {
  // The object must be owned by a shared_ptr: answerLater relies on weak_from_this, and without an
  // owner each answer would be dropped when its timer fires.
  auto sim = std::make_shared<JavaSim>(options);
  NDKHelper::setJavaSide(sim);
  SPROUT_LOGI(kTag, "simulated Java side; analytics go to %s", sim->analyticsPath().c_str());
  return sim;
}

JavaSim::JavaSim(const Options& options) : options_(options) {}

JavaSim::~JavaSim() {
  if (engine::Director* director = engine::Director::peekInstance()) {
    // The target is the same address answerLater schedules under, so answers still waiting are
    // cancelled with the object.
    director->getScheduler()->unscheduleAllForTarget(this);
  }
}

std::string JavaSim::analyticsPath() const {
  if (!options_.analyticsPath.empty()) return options_.analyticsPath;
  return engine::FileUtils::getInstance().writableDir() + "/analytics.jsonl";
}

void JavaSim::note(const std::string& line) {
  journal_.push_back(line);
  SPROUT_LOGI(kTag, "%s", line.c_str());
}

bool JavaSim::RecieveCppMessage(const std::string& json) {
  // Makes room by dropping the oldest message, so the list never grows beyond kSentKept.
  if (sent_.size() >= kSentKept) sent_.erase(sent_.begin());
  sent_.push_back(json);
  json_error_t error;
  json_t* root = json_loads(json.c_str(), 0, &error);
  if (!root) {
    note("unreadable request: " + std::string(error.text));
    // Even an unreadable request counts as received: this method returns true on each path, and
    // problems show only in the journal.
    return true;
  }
  const std::string method = member(root, "calling_method_name");
  const json_t* params = json_object_get(root, "calling_method_params");
  const std::string type = member(params, "type");
  const std::string eventcode = member(params, "eventcode");
  const std::string toBeCalled = member(params, "to_be_called");

  // The order of the tests matters. Interstitial and ADmeng requests come before the check for
  // to_be_called because they get no answer; the types after it need a method name to address the
  // answer to.
  if (method == "userActions") {
    note("event " + eventcode +
         (json_object_get(params, "info") ? " / " + member(params, "info") : ""));
    appendAnalytics(eventcode, member(params, "info"));
  } else if (method != "sendAdActions") {
    note("unknown request " + method);
  } else if (type == "Interstitial") {
    note("interstitial " + eventcode);
  } else if (type == "ADmeng") {
    note("admeng " + eventcode);
    if (eventcode == "EXIT" && onExitRequest) onExitRequest();
  } else if (toBeCalled.empty()) {
    note("request " + type + " " + eventcode + " expects no answer");
  } else if (type == "Reward") {
    // Only NoneAvailable reports that there is no video. With Skipped one is offered here, and the
    // "Video" request that follows gets 0.
    const int code = options_.video == VideoOutcome::NoneAvailable ? 0 : 1;
    answerLater(resultText(toBeCalled, code, json_string(eventcode.c_str())),
                "video available? " + eventcode + " -> " + std::to_string(code));
  } else if (type == "Video") {
    const int code = options_.video == VideoOutcome::Watched ? 1 : 0;
    answerLater(resultText(toBeCalled, code, json_string(eventcode.c_str())),
                "video " + eventcode + " -> " + std::to_string(code));
  } else if (type == "Buy") {
    // An event code that is not a number keeps -1 as its product and is answered as a failure,
    // whatever purchase outcome is chosen, unless answers are withheld.
    int product = -1;
    int code = 1;
    if (!parseProduct(eventcode, product)) {
      code = kPurchaseFailed;  // no such product in the store
    } else if (options_.purchase == PurchaseOutcome::Fail) {
      code = kPurchaseFailed;
    } else if (options_.purchase == PurchaseOutcome::Cancel) {
      code = kPurchaseCancelled;
    }
    const std::string what = "purchase " + eventcode + " -> " + std::to_string(code);
    // Tested after the code is worked out, so the journal still shows the result that was held
    // back.
    if (options_.purchase == PurchaseOutcome::Never) {
      note(what + " (never answered)");
    } else {
      const std::string text = resultText(toBeCalled, code, json_integer(product));
      answerLater(text, what);
      // A store that reports one purchase twice: the same answer again, in the same frame.
      if (options_.purchase == PurchaseOutcome::Twice) answerLater(text, what + " (again)");
    }
  } else {
    note("unknown request type " + type);
  }
  // The strings above are copies and params is only borrowed from root, so root is released once,
  // after the last use of params.
  json_decref(root);
  return true;
}

void JavaSim::answerLater(const std::string& text, const std::string& what) {
  if (options_.silent) {
    note(what + " (silent: never answered)");
    return;
  }
  engine::Director* director = engine::Director::peekInstance();
  if (!director || text.empty()) {
    note(what + " (not answered: no game loop)");
    return;
  }
  note(what + " in " + std::to_string(options_.answerDelay) + "s");
  // Counted only once a timer is certain to be set; the silent and no-loop returns above leave the
  // count alone.
  ++pending_;
  // The timer holds a weak reference, so a waiting answer does not keep the simulation alive.
  std::weak_ptr<JavaSim> self = weak_from_this();
  // The running number gives each answer a key of its own, so two that wait together, as with
  // Twice, stay separate timers.
  const std::string key = "java_sim_answer_" + std::to_string(nextAnswer_++);
  // A one-shot timer: the answer arrives on the main thread in a later frame, as the app's
  // Java side posts it to the GL thread.
  engine::Scheduler::TimerOptions once;
  once.repeat = 0;
  once.delay = static_cast<float>(options_.answerDelay);
  director->getScheduler()->schedule(
      [self, text](float) {
        auto sim = self.lock();
        if (!sim) return;
        // Lowered before the handler runs, so game code reached from it no longer sees this answer
        // as pending.
        --sim->pending_;
        CPPNativeCallHandler(text);
      },
      static_cast<const void*>(this), 0.0f, key, once);
}

void JavaSim::appendAnalytics(const std::string& eventcode, const std::string& info) {
  json_t* line =
      json_pack("{s:I,s:s%}", "time", static_cast<json_int_t>(engine::Clock::get().now()),
                "eventcode", eventcode.data(), eventcode.size());
  if (!line) return;  // not valid UTF-8: nothing a real analytics service would take either
  // The key is left out when there is no info, not written as an empty string.
  if (!info.empty()) json_object_set_new(line, "info", json_stringn(info.data(), info.size()));
  // Compact output has no line breaks, and those inside strings are escaped, so each event takes
  // exactly one line of the file.
  char* text = json_dumps(line, JSON_COMPACT);
  json_decref(line);
  if (!text) return;
  const std::string path = analyticsPath();
  // Opened and closed for each event, so lines already written don't depend on an orderly exit.
  if (FILE* file = std::fopen(path.c_str(), "a")) {
    std::fputs(text, file);
    std::fputc('\n', file);
    std::fclose(file);
  } else {
    SPROUT_LOGW(kTag, "cannot append to %s: %s", path.c_str(), std::strerror(errno));
  }
  free(text);
}
