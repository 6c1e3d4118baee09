// The Python module `karvolin`: the conversion of karvolin-cli for Python pipelines, on bytes or
// on a file, with the command line's options by the same names (main_content=True is
// --main-content, output_encoding="utf-8" is --output-encoding=utf-8). The GIL is released while
// a document converts, so threads convert side by side.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/Version.h"
#include "cli/CliOptions.h"
#include "cli/JsonLines.h"
#include "processing/run/Document.h"
#include "processing/storage/FileSystemPort.h"
#include "processing/storage/PosixFileSystem.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"

namespace py = pybind11;

namespace karvolin::python {
namespace {

// Options of the command line that are about files, streams and modes, which a call has no use
// for: the module converts one document and gives its text back.
constexpr std::string_view NotForTheModule[] = {"batch",
                                                "edit",
                                                "output",
                                                "o",
                                                "output_dir",
                                                "recursive",
                                                "r",
                                                "list_chapters",
                                                "print0",
                                                "log",
                                                "help",
                                                "version",
                                                "jobs",
                                                "j",
                                                "skip_unchanged",
                                                "jsonl",
                                                "max_input_size",
                                                "title",
                                                "author"};

// The options of a call: the command line's, read by its own parser, so names, values and
// refusals are the same as karvolin-cli's.
class Options {
 public:
  // Rewrites each keyword as one or more command-line arguments and has the command line's parser
  // read them. For instance min_length=60 becomes "--min-length=60", and main_content=False
  // becomes "--no-main-content". A refusal, whether from the list above or from the parser,
  // reaches Python as a ValueError.
  explicit Options(const py::kwargs& given) {
    std::vector<std::string> args;
    for (const auto& [key, value] : given) {
      const auto name = key.cast<std::string>();
      // Compared as Python spells the name, so the list holds output_dir and not output-dir; the
      // underscores are replaced only afterwards.
      for (const std::string_view refused : NotForTheModule) {
        if (name == refused) {
          throw py::value_error("karvolin: option '" + name +
                                "' is not for the module: it converts one document at a time");
        }
      }
      std::string flag = "--" + name;
      for (char& c : flag) {
        if (c == '_') c = '-';
      }
      // Booleans are tested before the general case, which would otherwise pass them on as text,
      // such as "--main-content=True". substr(2) takes the leading dashes off again before "--no-"
      // is put in front.
      if (py::isinstance<py::bool_>(value)) {
        args.push_back(value.cast<bool>() ? flag : "--no-" + flag.substr(2));
      } else if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
        // A list or tuple repeats the option once per item, in order: x=["a", "b"] gives "--x=a"
        // and "--x=b". An empty one adds no argument at all.
        for (const py::handle item : value)
          args.push_back(flag + "=" + py::str(item).cast<std::string>());
      } else {
        args.push_back(flag + "=" + py::str(value).cast<std::string>());
      }
    }
    // The parser asks for an input; the call gives its own.
    args.emplace_back("document");
    cli::ParseResult parsed = cli::ParseCommandLine(args);
    if (!parsed.options) throw py::value_error("karvolin: " + parsed.error);
    // The parser also accepts choices that lead to an e-book, so the form is checked on its result
    // and not by option name.
    if (parsed.options->processing.resultForm != ResultForm::Text) {
      throw py::value_error("karvolin: the module gives text; e-books come from karvolin-cli");
    }
    processing_ = std::move(parsed.options->processing);
    given_ = given;
  }
  [[nodiscard]] const ProcessingOptions& Processing() const { return processing_; }
  [[nodiscard]] py::dict Given() const { return py::dict(given_); }

 private:
  // Plain C++ data, which the converting functions read while the GIL is released. given_ below is
  // a Python object and may be touched only with the GIL held; it serves the repr.
  ProcessingOptions processing_;
  py::kwargs given_;
};

// What a call hands back to Python. Because raw is a Python object, a Result must be made, copied
// and destroyed with the GIL held.
struct Result {
  std::string text;   // UTF-8
  py::bytes raw;      // as karvolin-cli writes it
  std::string title;  // UTF-8
  std::string charset;
  std::int64_t bytesRemoved = 0;
  std::vector<std::string> log;  // UTF-8, a line each
};

// Cuts the log at each CR LF and decodes every piece by itself. A closing CR LF adds no empty last
// line: for "a\r\n" the first piece ends at 1, the next search would start at 3, and the loop
// stops. An empty line in the middle is kept.
std::vector<std::string> LogLines(std::string_view gbk) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < gbk.size()) {
    std::size_t end = gbk.find("\r\n", at);
    if (end == std::string_view::npos) end = gbk.size();
    lines.push_back(Gb18030ToUtf8Lossy(gbk.substr(at, end - at)));
    at = end + 2;
  }
  return lines;
}

// Builds the Python-facing result from a finished conversion. It creates a bytes object, so
// callers run it after the GIL is taken back.
Result ToResult(ConvertedDocument document, const ProcessingOptions& options) {
  Result result;
  // pybind11 decodes a std::string strictly as UTF-8 when Python reads the attribute, so GB18030
  // output has to be converted first. The title and the log are converted whatever output charset
  // was chosen.
  result.text = options.output.charset == OutputCharset::Utf8 ? document.output
                                                              : Gb18030ToUtf8Lossy(document.output);
  result.raw = py::bytes(document.output);
  result.title = Gb18030ToUtf8Lossy(document.title);
  result.charset = std::move(document.charset);
  result.bytesRemoved = document.bytesRemoved;
  result.log = LogLines(document.log);
  return result;
}

// Picks the options of a call. The reference returned points into either given or made, and made
// belongs to the caller, so both must outlive its use. With neither an Options nor keywords, an
// Options is made from no keywords, which leaves the parser's defaults.
const Options& OptionsOf(const std::optional<Options>& given, std::optional<Options>& made,
                         const py::kwargs& kwargs) {
  if (given && kwargs.size() > 0) {
    throw py::value_error("karvolin: give options either as an Options or as keywords, not both");
  }
  if (given) return *given;
  made.emplace(kwargs);
  return *made;
}

Result Convert(const py::bytes& data, const std::string& name, const std::optional<Options>& given,
               const py::kwargs& kwargs) {
  std::optional<Options> made;
  const Options& options = OptionsOf(given, made, kwargs);
  // Copied while the GIL is still held; the conversion then works on C++ memory alone, whatever
  // Python does with its object meanwhile.
  std::string bytes = data;
  const std::string path = PathFromSystem(name);
  ConvertedDocument document;
  {
    // Until this scope ends no Python object may be touched. The document is declared outside it,
    // so that its error can be raised and its result built with the GIL held again.
    const py::gil_scoped_release released;
    document = ConvertDocument(std::move(bytes), path, options.Processing());
  }
  // pybind11 turns this into a Python RuntimeError.
  if (document.error) throw std::runtime_error(*document.error);
  return ToResult(std::move(document), options.Processing());
}

// Does the same as Convert, but reads the input itself, and does so with the GIL released, so a
// slow disk does not hold up other threads.
Result ConvertFile(const py::object& file, const std::optional<Options>& given,
                   const py::kwargs& kwargs) {
  std::optional<Options> made;
  const Options& options = OptionsOf(given, made, kwargs);
  // A path as str, bytes or os.PathLike, in the system's bytes.
  const py::object fspath = py::module_::import("os").attr("fsencode")(file);
  const auto systemPath = fspath.cast<std::string>();
  const std::string path = PathFromSystem(systemPath);
  ConvertedDocument document;
  // Carries the error number out of the block below, since setting a Python exception needs the
  // GIL.
  int readError = 0;
  {
    const py::gil_scoped_release released;
    try {
      PosixFileSystem files;
      document = ConvertDocument(files.ReadFile(path), path, options.Processing());
    } catch (const FileError& error) {
      readError = error.Errno();
    }
  }
  if (readError != 0) {
    // With an error number, a message and a file name as arguments, OSError picks its own
    // subclass: ENOENT, for example, arrives in Python as FileNotFoundError with its filename set.
    PyErr_SetObject(PyExc_OSError,
                    py::make_tuple(readError, std::strerror(readError),
                                   py::module_::import("os").attr("fsdecode")(fspath))
                        .ptr());
    throw py::error_already_set();
  }
  if (document.error) throw std::runtime_error(*document.error);
  return ToResult(std::move(document), options.Processing());
}

// A record as the JSON text karvolin-cli --jsonl reads: bytes as they are, str in UTF-8, a dict
// in JSON.
std::string RecordText(const py::handle item) {
  if (py::isinstance<py::bytes>(item)) return item.cast<std::string>();
  py::object text = py::reinterpret_borrow<py::object>(item);
  if (py::isinstance<py::dict>(item)) {
    text = py::module_::import("json").attr("dumps")(item, py::arg("ensure_ascii") = false);
  } else if (!py::isinstance<py::str>(item)) {
    throw py::type_error("karvolin: a record is bytes, str or dict, not " +
                         py::str(py::type::of(item).attr("__name__")).cast<std::string>());
  }
  // A name the system gave in other bytes than UTF-8 keeps them; JSON then refuses the record.
  return text.attr("encode")("utf-8", "surrogateescape").cast<std::string>();
}

py::tuple ConvertJsonl(const py::iterable& records, const std::optional<Options>& given,
                       const py::object& base, std::optional<std::int64_t> maxInputSize,
                       const py::kwargs& kwargs) {
  std::optional<Options> made;
  const Options& options = OptionsOf(given, made, kwargs);
  // Checked here because max_input_size is a parameter of its own and does not pass through the
  // parser in Options.
  if (maxInputSize && *maxInputSize < 0) {
    throw py::value_error("karvolin: max_input_size cannot be negative");
  }
  std::string folder;
  if (!base.is_none()) {
    folder = py::module_::import("os").attr("fsencode")(base).cast<std::string>();
  }
  // The iterable is read to its end before anything is converted, since its items are Python
  // objects and need the GIL. A generator is therefore run out first, and a record of the wrong
  // type raises before any work is done.
  std::vector<std::string> texts;
  for (const py::handle item : records) texts.push_back(RecordText(item));
  std::string output;
  std::int64_t documents = 0;
  std::int64_t failed = 0;
  {
    const py::gil_scoped_release released;
    for (std::string& text : texts) {
      std::string_view record = text;
      // Lines taken from an open file still carry their line break; one is removed.
      if (record.ends_with('\n')) record.remove_suffix(1);
      if (!cli::IsBlankRecord(record)) {
        // A record that fails still gives a result line, so one bad record does not stop the rest.
        // Three records of which one is blank and one fails give documents 2 and failed 1.
        const cli::RecordResult result =
            cli::ConvertJsonRecord(record, options.Processing(), maxInputSize, folder);
        output.append(result.line).push_back('\n');
        ++documents;
        failed += result.failed ? 1 : 0;
      }
      // Swapping with an empty string gives the memory back, where clear() may keep it. The view
      // in record points into text, so this has to come last.
      std::string().swap(text);  // a record's content goes as soon as it is converted
    }
  }
  return py::make_tuple(py::bytes(output), documents, failed);
}

}  // namespace
}  // namespace karvolin::python

// The classes are registered before the functions, so that the signatures pybind11 writes into the
// docstrings show their Python names.
PYBIND11_MODULE(karvolin, module) {
  using karvolin::python::Options;
  using karvolin::python::Result;
  module.doc() =
      "Saved Simplified-Chinese web pages and texts to clean, typeset plain text, as "
      "karvolin-cli converts them.";
  module.attr("__version__") = karvolin::ProgramVersionText;

  py::class_<Options>(module, "Options",
                      "karvolin-cli's processing options by the same names: "
                      "Options(main_content=True, output_encoding='utf-8', min_length=60).")
      .def(py::init<const py::kwargs&>())
      .def("__repr__", [](const Options& options) {
        // Shows the keywords as given, for example karvolin.Options(**{'main_content': True}).
        return "karvolin.Options(**" + py::repr(options.Given()).cast<std::string>() + ")";
      });

  // No constructor is registered, so Python code gets a Result only from a conversion.
  py::class_<Result>(module, "Result", "One converted document.")
      .def_readonly("text", &Result::text, "the result as str")
      .def_readonly("raw", &Result::raw,
                    "the bytes karvolin-cli writes: GB18030 or UTF-8, CR LF or LF, as chosen")
      .def_readonly("title", &Result::title, "the page title; empty for a text")
      .def_readonly("charset", &Result::charset, "the charset the input was read in")
      .def_readonly("bytes_removed", &Result::bytesRemoved,
                    "the bytes the processing deleted from the text as read")
      .def_readonly("log", &Result::log, "the run's log, a str per line")
      .def("__repr__", [](const Result& result) {
        // The length is taken of the str, so it counts characters and not UTF-8 bytes: two Chinese
        // characters count as 2, not 6.
        return "<karvolin.Result title=" + py::repr(py::str(result.title)).cast<std::string>() +
               " charset=" + result.charset +
               " chars=" + std::to_string(py::len(py::str(result.text))) + ">";
      });

  // Keywords that match a parameter here are bound to it; the remaining ones go to kwargs and
  // become options.
  module.def("convert", &karvolin::python::Convert, py::arg("data"), py::arg("name") = "page.htm",
             py::arg("options") = py::none(),
             "Converts the bytes of a page or text named name (its ending tells a page from a "
             "text) with the options given as an Options or as keywords.");
  // Naming max_input_size as a parameter keeps it out of kwargs, where Options would refuse it.
  module.def(
      "convert_jsonl", &karvolin::python::ConvertJsonl, py::arg("records"),
      py::arg("options") = py::none(), py::arg("base") = py::none(),
      py::arg("max_input_size") = py::none(),
      "Converts records of karvolin-cli --jsonl ({\"id\": ..., \"path\": ...} or {\"id\": ..., "
      "\"content\": base64, \"name\": ...}, each as JSON bytes or str, or as a dict) in one "
      "call, the GIL released throughout; blank lines are skipped. Gives (data, documents, "
      "failed): data is the result lines, UTF-8, each ending in a line break, the same bytes as "
      "karvolin-cli --jsonl writes; failed counts the error records among them. A relative "
      "path is taken from base when given; max_input_size caps a document as "
      "--max-input-size does.");
  module.def("convert_file", &karvolin::python::ConvertFile, py::arg("path"),
             py::arg("options") = py::none(),
             "Converts the file at path; OSError when it cannot be read.");
}
