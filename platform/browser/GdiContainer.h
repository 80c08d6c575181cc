// litehtml's drawing and resource interface over our GDI and imaging kit. litehtml lays the
// page out through it (fonts, text widths, picture sizes) and paints through it into whatever
// DC the page is given. Pictures are asked for through a callback (the page fetches them on its
// worker thread) and handed back with set_image. Owner thread only.
#pragma once

#include <litehtml.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image/CxImage.h"
#include "plat/browser/Url.h"
#include "win/gdi.h"

namespace plat::browser {

class GdiContainer final : public litehtml::document_container {
public:
  GdiContainer();
  ~GdiContainer();

  // The document's URL: relative references resolve against it (or its <base href>).
  void set_document_url(const Url& url);
  const Url& base_url() const { return m_base; }
  // Resolves a reference of the page (UTF-8) to a normal-form URL; false when it does not.
  bool resolve(const char* reference, const char* baseurl, Url& out) const;

  // A picture is wanted: the callback receives its normal-form URL, once per URL.
  void set_image_request(std::function<void(const Url&)> request) { m_request_image = std::move(request); }
  void set_image(const std::string& url, std::unique_ptr<CxImage> image);
  void clear_images();

  void set_viewport(int width, int height);
  void set_paint_area(const RECT& area) { m_paint_area = area; }
  const std::string& title() const { return m_title; }  // UTF-8

  // litehtml::document_container
  litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override;
  void delete_font(litehtml::uint_ptr hFont) override;
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
  void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                 litehtml::web_color color, const litehtml::position& pos) override;
  int pt_to_px(int pt) const override;
  int get_default_font_size() const override;
  const litehtml::tchar_t* get_default_font_name() const override;
  void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
  void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
  void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                    bool root) override;
  void set_caption(const litehtml::tchar_t* caption) override;
  void set_base_url(const litehtml::tchar_t* base_url) override;
  void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
  void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
  void set_cursor(const litehtml::tchar_t* cursor) override;
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                bool valid_y) override;
  void del_clip() override;
  void get_client_rect(litehtml::position& client) const override;
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                    const litehtml::string_map& attributes,
                                                    const std::shared_ptr<litehtml::document>& doc) override;
  void get_media_features(litehtml::media_features& media) const override;
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
  struct Font;
  const CxImage* image_for(const std::string& src, const std::string& baseurl) const;
  // Applies the clip stack to the DC (after SaveDC).
  void apply_clips(HDC hdc) const;
  void draw_image(HDC hdc, const CxImage& image, const litehtml::background_paint& bg);

  Url m_base;
  std::function<void(const Url&)> m_request_image;
  std::map<std::string, std::unique_ptr<CxImage>> m_images;  // by URL; null while loading or failed
  std::vector<RECT> m_clips;
  std::string m_title;
  HDC m_measure = nullptr;
  int m_width = 800;
  int m_height = 600;
  RECT m_paint_area{};
};

}  // namespace plat::browser
