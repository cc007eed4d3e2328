// The credit files the converters write beside the assets they convert, in the form the
// licences screen reads (header lines "key: value", an empty line, paragraphs), and the
// readers of the metadata those credits quote: a SWORD module's configuration and a Debian
// package's machine-readable copyright file.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cv::tools {

struct CreditFile {
  std::string title;
  std::vector<std::string> covers;  // asset paths ("assets/data/x.json"; a folder ends in "/")
  std::string link;                 // a licence page, or empty
  std::vector<std::string> paragraphs;
};

// The file's text. Throws std::invalid_argument on what the reader would take otherwise: no
// title, a line break in a header value or a paragraph, or an empty paragraph.
std::string formatCredit(const CreditFile& credit);
// Writes <dir>/<stem>.txt through a temporary file.
void writeCredit(const std::filesystem::path& dir, const std::string& stem,
                 const CreditFile& credit);

// One module's configuration: the section name in "[...]" under "" and each "Key=Value"; a
// key given twice keeps its first value, a value ending in "\" runs on to the next line.
std::map<std::string, std::string> readModuleConf(std::string_view text);

// What a Debian copyright file in the machine-readable format says of the upstream work: its
// name and, of the first paragraph whose Files field lists `file` (a pattern equal to it, or
// ending in "/" and it), its Copyright and License (the short name, the first line of that
// field). `file` "*" asks for the paragraph of the whole work. Empty fields where the file
// does not say.
struct PackageCopyright {
  std::string upstreamName;
  std::string copyright;  // its lines joined with "; "
  std::string license;
};
PackageCopyright readPackageCopyright(std::string_view text, std::string_view file = "*");

// A module as its configuration and its package's copyright file describe it.
struct ModuleFacts {
  std::string name;         // the configuration's section name
  std::string description;  // Description=
  std::string version;      // Version=
  std::string license;      // DistributionLicense=
  std::string package;      // the Debian package it comes from
  PackageCopyright copyright;
};
ModuleFacts moduleFacts(std::string_view conf, std::string package, std::string_view copyrightFile);

// "the module X version V from Debian's P, whose configuration states the licence "L"; the
// package's copyright file names H (l)": where a credit says a module comes from.
std::string moduleProvenance(const ModuleFacts& m);
// The text in curly double quotes.
std::string quoted(const std::string& s);

// "1 verse", "31,102 verses".
std::string counted(long long n, const char* one, const char* many);
// 348118 -> "348,118".
std::string grouped(long long n);
// part of whole to two decimals, "1.50%"; "0.00%" when whole is 0.
std::string percentOf(long long part, long long whole);

}  // namespace cv::tools
