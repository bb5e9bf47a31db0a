/*
 * Runs the shared table's server, from its command line to its stop. The arguments become a
 * ServerOptions, or a message and exit 2; from them runServer fills the Api's options, opens the
 * store and builds the Api over it. Each HTTP route takes what its request brings, calls the Api
 * and hands the Answer to send, so headers and status are set in one place. Handlers run on a pool
 * of threads and share the store, the Api and the locked log. Signals are blocked before the store
 * and the threads start, and the port is bound before the waiter for those signals runs.
 */
#include "http/server.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "http/api.h"
#include "platform/posix_io.h"
#include "store/store.h"

namespace vorlix {

namespace {

constexpr const char* kUsage =
    "usage: vorlix-server [--listen HOST:PORT] (--data DIR | --database postgresql://...)\n"
    "                     [--web DIR] [--max-runs-per-minute N] [--admin-token-file FILE]\n"
    "                     [--trusted-proxy ADDRESS] [--players N] [--queue N] [--threads N]";

// Reads the whole of `text` as a number from `least` to `most`. std::stoi stops at the first
// character that is no digit, so "80x" gives 80 with `used` 2 of 3 and is refused. Empty text and
// a number too large for an int make it throw, which is why `text.front()` always has a character
// to look at.
std::optional<int> count(const std::string& text, int least, int most) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (used != text.size() || text.front() == '+' || text.front() == '-' || value < least ||
      value > most) {
    return std::nullopt;
  }
  return value;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Puts one option into `o` and gives nothing back when it was taken, else the message to show. An
// option given twice keeps its last value.
std::optional<std::string> takeOption(const std::string& name, const std::string& value,
                                      ServerOptions& o) {
  if (name == "--listen") {
    // The last colon divides host from port, since an IPv6 host has colons of its own:
    // "[::1]:8080" gives port 8080 and the host "[::1]", which loses its brackets below.
    const std::size_t colon = value.rfind(':');
    const std::optional<int> port =
        colon == std::string::npos ? std::nullopt : count(value.substr(colon + 1), 0, 65535);
    if (!port || colon == 0) {
      return "--listen needs HOST:PORT (127.0.0.1:8080; port 0: any free one), not " + value;
    }
    o.host = value.substr(0, colon);
    if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']') {
      o.host = o.host.substr(1, o.host.size() - 2);
    }
    o.port = *port;
  } else if (name == "--data") {
    // Made when missing, for the server's own use (the folder above it must be there).
    if (!isFolder(value) && ::mkdir(value.c_str(), 0700) != 0) {
      return "--data: " + value + " is not a folder, and cannot be made one";
    }
    o.dataFolder = value;
  } else if (name == "--database") {
    if (!value.starts_with("postgresql://") && !value.starts_with("postgres://")) {
      // The value is left out of this message, unlike the others, because a database URL can carry
      // a password and the message goes to the log.
      return "--database needs a postgresql:// URL";
    }
    o.database = value;
  } else if (name == "--web") {
    if (!isFolder(value)) {
      return "--web: " + value + " is not an existing folder";
    }
    o.webFolder = value;
  } else if (name == "--admin-token-file") {
    o.adminTokenFile = value;
  } else if (name == "--trusted-proxy") {
    o.trustedProxy = value;
  } else if (name == "--max-runs-per-minute" || name == "--players" || name == "--queue" ||
             name == "--threads") {
    // A count given here is at least 1, so runServer can take 0 or less in players, waiting and
    // threads to mean that none was given.
    const std::optional<int> n = count(value, 1, name == "--max-runs-per-minute" ? 100'000 : 4096);
    if (!n) {
      return name + " needs a whole number from 1, not " + value;
    }
    // Every branch names an int member of `o`, so the choice is the member itself and the
    // assignment below lands in the options. A member of another type would not bind here.
    int& field = name == "--max-runs-per-minute" ? o.runsPerMinute
                 : name == "--players"           ? o.players
                 : name == "--queue"             ? o.waiting
                                                 : o.threads;
    field = *n;
  } else {
    return "unknown option " + name + "\n" + kUsage;
  }
  return std::nullopt;
}

// The admin token: the first line of its file, at least 16 characters; empty when it cannot be
// had, with `problem` saying why.
std::string readToken(const std::string& path, std::string& problem) {
  FileRead read = readWholeFile(path, 4096);
  if (!read.ok() || !read.whole) {
    problem = "cannot read the admin token file " + path;
    return {};
  }
  // Without a line end, find gives npos and the whole file is the token. A CR before the line end
  // goes too, and the length is measured only after that.
  std::string token = read.bytes.substr(0, read.bytes.find('\n'));
  if (!token.empty() && token.back() == '\r') {
    token.pop_back();
  }
  if (token.size() < 16) {
    problem = "the admin token in " + path + " is shorter than 16 characters";
    return {};
  }
  return token;
}

// The client's address: the connection's, or what a trusted proxy says it was.
std::string clientAddress(const httplib::Request& req, const ServerOptions& o) {
  if (o.trustedProxy && req.remote_addr == *o.trustedProxy && req.has_header("X-Forwarded-For")) {
    std::string forwarded = req.get_header_value("X-Forwarded-For");
    forwarded = forwarded.substr(forwarded.rfind(',') + 1);
    const std::size_t first = forwarded.find_first_not_of(' ');
    return first == std::string::npos ? req.remote_addr : forwarded.substr(first);
  }
  return req.remote_addr;
}

void send(httplib::Response& res, const Answer& answer) {
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) {
    res.set_header(name, value);
  }
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(answer.body, answer.type.c_str());
}

}  // namespace

// The defaults named here for players, queue and threads are worked out in runServer, so the two
// have to change together.
const char* const kServerHelp =
    "usage: vorlix-server [OPTIONS]\n"
    "The shared table: every run sent to it is played again, and only the games its own play\n"
    "gives are recorded.\n"
    "\n"
    "  --listen HOST:PORT         where to answer; default 127.0.0.1:8080\n"
    "  --data DIR                 keep the table in DIR/vorlix.sqlite\n"
    "  --database URL             keep it on PostgreSQL instead (postgresql://...), which\n"
    "                             several servers may share\n"
    "  --web DIR                  serve the game's page from DIR as well (build/web)\n"
    "  --max-runs-per-minute N    runs one address may send a minute; default 30\n"
    "  --admin-token-file FILE    the token that DELETE /api/runs/ID needs (its first line)\n"
    "  --trusted-proxy ADDRESS    the reverse proxy whose X-Forwarded-For names the client\n"
    "  --players N                replays played at once; default one a processor\n"
    "  --queue N                  replays waiting beyond those; default four a player\n"
    "  --threads N                connections served at once; default enough for both and\n"
    "                             readers besides\n"
    "  --help, --version\n";

// Takes each option as NAME=VALUE or as NAME and the next argument, whatever that looks like.
// --help and --version end the reading at once, so neither needs a place for the table.
std::variant<ServerOptions, std::string> parseServerOptions(const std::vector<std::string>& args) {
  ServerOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (name == "--help" || name == "--version") {
      (name == "--help" ? o.help : o.version) = true;
      return o;
    }
    // Only the first "=" divides, so a database URL may have more of them in its query.
    if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return name + " needs a value\n" + kUsage;
    }
    if (std::optional<std::string> error = takeOption(name, *value, o)) {
      return *error;
    }
  }
  // True when neither place is given (true == true) or both are (false == false); exactly one
  // makes the sides differ.
  if (o.dataFolder.empty() == !o.database.has_value()) {
    return std::string("name the table's place: --data DIR or --database URL (one of them)\n") +
           kUsage;
  }
  return o;
}

// Returns 2 for a bad command line, 1 when the token, the store or the port cannot be had, and 0
// after a help or version text or an ordinary stop.
int runServer(const std::vector<std::string>& args, std::ostream& out, std::ostream& log) {
  auto parsed = parseServerOptions(args);
  if (const auto* message = std::get_if<std::string>(&parsed)) {
    log << "vorlix-server: " << *message << '\n';
    return 2;
  }
  ServerOptions o = std::get<ServerOptions>(std::move(parsed));
  if (o.help) {
    out << kServerHelp;
    return 0;
  }
  if (o.version) {
    out << "vorlix-server " << VORLIX_VERSION << '\n';
    return 0;
  }

  std::mutex logLock;
  auto say = [&](const std::string& line) {
    std::lock_guard lock(logLock);
    log << "vorlix-server: " << line << std::endl;
  };

  ApiOptions apiOptions;
  apiOptions.runsPerMinute = o.runsPerMinute;
  // hardware_concurrency may answer 0 when it does not know. With 8 processors and no options
  // there are 8 players, 32 waiting and 8 + 32 + 16 = 56 threads.
  const int processors = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  apiOptions.players = o.players > 0 ? o.players : processors;
  apiOptions.waiting = o.waiting > 0 ? o.waiting : 4 * apiOptions.players;
  apiOptions.pageServed = o.webFolder.has_value();
  apiOptions.log = say;
  if (o.adminTokenFile) {
    std::string problem;
    apiOptions.adminToken = readToken(*o.adminTokenFile, problem);
    // After a failed read adminToken holds an empty string, which is not the same as no token, so
    // the server must not go on from here.
    if (!problem.empty()) {
      say(problem);
      return 1;
    }
  }
  const int threads = o.threads > 0 ? o.threads : apiOptions.players + apiOptions.waiting + 16;

  // SIGINT and SIGTERM end the server; they are taken by a thread of their own.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  // A new thread inherits this mask, so it is set before the store or the server can start any. A
  // thread that left these signals unblocked could be ended by them before the waiter takes them.
  // SIGPIPE is ignored because a write to a connection the client has closed would otherwise end
  // the process.
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Declared before the Api, which keeps a reference to it, and so destroyed after it.
  std::unique_ptr<Store> store;
  try {
    store = o.database ? openPostgresStore(*o.database)
                       : openSqliteStore(fileInFolder(o.dataFolder, "vorlix.sqlite"));
  } catch (const std::exception& e) {
    say(e.what());
    return 1;
  }
  Api api(*store, apiOptions);

  httplib::Server server;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_payload_max_length(kLongestReplay);
  // An open connection holds a pool thread, so these limits bound how long a slow or idle client
  // can keep one.
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
  server.set_keep_alive_timeout(5);
  server.set_keep_alive_max_count(100);
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    if (req.headers.size() > 64) {
      send(res, Api::error(431, "too many header fields"));
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_error_handler([](const httplib::Request& /*req*/, httplib::Response& res) {
    // httplib calls this for every error status, also for those a route answered through send.
    // Only an empty body is filled in, or the Api's own messages would be lost.
    if (res.body.empty()) {
      const char* what = res.status == 413   ? "a replay is at most 1 MiB"
                         : res.status == 404 ? "not found"
                                             : "the request cannot be answered";
      send(res, Api::error(res.status, what));
    }
  });
  // The exception's text goes to the log alone; the client gets a fixed message. Anything not
  // derived from std::exception is logged as "unknown".
  server.set_exception_handler(
      [&say](const httplib::Request& req, httplib::Response& res, std::exception_ptr failure) {
        std::string why = "unknown";
        try {
          std::rethrow_exception(std::move(failure));
        } catch (const std::exception& e) {
          why = e.what();
        } catch (...) {
        }
        say(req.method + " " + req.path + " failed: " + why);
        send(res, Api::error(503, "the table cannot be reached just now"));
        res.set_header("Retry-After", "5");
      });
  server.set_logger([&say](const httplib::Request& req, const httplib::Response& res) {
    say(req.method + " " + req.path + " " + std::to_string(res.status));
  });

  // The body is the replay whatever type the client names (curl's --data-binary names a form's),
  // so it is read here as it comes, never taken apart as a form's fields on the way.
  server.Post("/api/runs", [&](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& read) {
    if (req.is_multipart_form_data()) {
      // Read to its end, so that the connection goes on at the next request; but no further
      // than a replay could be, for a form sent in chunks has no length to refuse it by.
      std::size_t parts = 0;
      read([](const httplib::MultipartFormData& /*part*/) { return true; },
           [&parts](const char* /*data*/, std::size_t size) {
             parts += size;
             return parts <= kLongestReplay;
           });
      send(res, parts > kLongestReplay || res.status == 413
                    ? Api::error(413, "a replay is at most 1 MiB")
                    : Api::error(415,
                                 "a replay is sent as the request's body (text/plain), not in a "
                                 "multipart form"));
      return;
    }
    std::string body;
    bool tooLong = false;
    const bool whole = read([&](const char* data, std::size_t size) {
      // Tested before the append, so `body` never grows past the limit. Returning false makes the
      // read fail, and `tooLong` then tells a long replay (413) from a broken connection (400).
      tooLong = body.size() + size > kLongestReplay;
      if (!tooLong) {
        body.append(data, size);
      }
      return !tooLong;
    });
    if (!whole) {
      send(res, tooLong || res.status == 413 ? Api::error(413, "a replay is at most 1 MiB")
                                             : Api::error(400, "the body could not be read whole"));
      return;
    }
    send(res, api.submit(body, clientAddress(req, o)));
  });
  server.Get("/api/table", [&](const httplib::Request& req, httplib::Response& res) {
    // Stays empty when the request names no limit; "?limit=" gives an empty text instead, and the
    // Api gets the two as different things.
    std::optional<std::string> limit;
    if (req.has_param("limit")) {
      limit = req.get_param_value("limit");
    }
    send(res, api.table(limit));
  });
  server.Get(R"(/api/runs/([^/]+))", [&](const httplib::Request& req, httplib::Response& res) {
    send(res, api.replay(req.matches[1]));
  });
  server.Delete(R"(/api/runs/([^/]+))", [&](const httplib::Request& req, httplib::Response& res) {
    send(res, api.remove(req.matches[1], req.get_header_value("Authorization")));
  });
  server.Get(
      "/", [&](const httplib::Request& /*req*/, httplib::Response& res) { send(res, api.page()); });
  if (o.webFolder) {
    server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    // httplib looks in a mounted folder before it tries the GET routes, so an index.html in this
    // folder answers "/" in place of the table's page.
    server.set_mount_point("/", *o.webFolder);
  }

  // Binding apart from listening gives the port the system chose for 0, in time for the log line,
  // and lets a failure return before the waiter thread exists.
  const int port = o.port == 0 ? server.bind_to_any_port(o.host)
                               : (server.bind_to_port(o.host, o.port) ? o.port : -1);
  if (port <= 0) {
    say("cannot listen on " + o.host + ":" + std::to_string(o.port));
    return 1;
  }
  // The server may also stop by itself (its socket gone); the waiter looks now and then.
  std::atomic<bool> over = false;
  std::thread waiter([&] {
    const timespec aWhile{0, 200'000'000};
    while (!over) {
      // Gives the signal's number, or -1 after 200 ms without one, and then `over` is looked at
      // again. stop() makes listen_after_bind below return.
      if (sigtimedwait(&stopping, nullptr, &aWhile) > 0) {
        server.stop();
        return;
      }
    }
  });
  say("serving the table on " + o.host + ":" + std::to_string(port) + " (" +
      (o.database ? std::string("PostgreSQL") : "SQLite in " + o.dataFolder) + ")");
  server.listen_after_bind();
  // Set before the join: when the server stopped without a signal, this is what lets the waiter
  // leave its loop.
  over = true;
  waiter.join();
  say("stopped");
  return 0;
}

}  // namespace vorlix
