/*
 * Serves the built-in pages to WebKit under the local scheme. Registration hands the context a
 * LocalPages payload holding the shared page table and the optional page policy. WebKit then calls
 * serve_request with that payload for each request. serve_request looks the path up through
 * serve_local_page and either finishes with a not-found error or answers with the body held in
 * memory, its content type, and a Content-Security-Policy header when the served page carries one.
 * local_page_address builds the matching address for a page name.
 */
#include "platform/gtk/local_scheme.h"

#include <libsoup/soup.h>

#include <string_view>
#include <utility>

#include "platform/gtk/glib_payload.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/local_page_server.h"

namespace quadrivia {

namespace {

// The context owns this payload through GlibPayload, and the registered destroy function frees it,
// so the page table stays alive as long as the handler can be called.
struct LocalPages {
  std::shared_ptr<const PageTable> pages;
  std::optional<std::string> page_policy;
};

void answer_not_found(WebKitURISchemeRequest* request) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such built-in page"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  const LocalPages& local = GlibPayload<LocalPages>::of(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A request with no path is looked up as the empty string, so serve_local_page always receives a
  // string.
  std::optional<ServedPage> served =
      serve_local_page(*local.pages, path != nullptr ? path : "", local.page_policy);
  // A path that serve_local_page does not answer becomes a G_IO_ERROR_NOT_FOUND failure instead of
  // an empty 200 response.
  if (!served) return answer_not_found(request);

  const auto size = static_cast<gint64>(served->body.size());
  // g_bytes_new copies the body, so the stream no longer depends on served once this function
  // returns.
  GBytesPtr bytes(g_bytes_new(served->body.data(), served->body.size()));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", served->content_type.c_str());
  if (served->content_security_policy) {
    soup_message_headers_replace(headers, "Content-Security-Policy",
                                 served->content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, std::shared_ptr<const PageTable> pages,
                           std::optional<std::string> page_policy) {
  const std::string scheme(LOCAL_SCHEME);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(), serve_request,
      GlibPayload<LocalPages>::hand_over(LocalPages{std::move(pages), std::move(page_policy)}),
      GlibPayload<LocalPages>::destroy);
  // A secure scheme makes the start page a secure context like an https page.
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), scheme.c_str());
}

std::string local_page_address(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  // Leading slashes are stripped first, so "/index.html" and "index.html" give the same address
  // with exactly one slash after the host.
  return std::string(LOCAL_SCHEME) + "://" + std::string(LOCAL_HOST) + "/" + std::string(name);
}

}  // namespace quadrivia
