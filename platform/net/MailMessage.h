#pragma once
// An e-mail: addresses, subject, an HTML and/or plain-text body, and attached
// files. Texts are UTF-8.

#include <filesystem>
#include <string>
#include <vector>

namespace net {

struct TMailAddress {
  std::string Address;
  std::string Name;  // display name; may be empty
};

struct TMailAttachment {
  std::filesystem::path File;
  std::string FileName;     // name shown to the recipient; empty: the file's own name
  std::string Description;  // sent as the part's Content-Description
};

struct TMailMessage {
  TMailAddress From;
  std::vector<TMailAddress> To;
  std::vector<TMailAddress> Cc;
  std::vector<TMailAddress> Bcc;  // receive the mail without being named in it
  std::vector<TMailAddress> ReplyTo;
  std::string Subject;
  std::string HtmlBody;
  std::string TextBody;  // with an HTML body too, the plain alternative
  std::vector<TMailAttachment> Attachments;
};

}  // namespace net
