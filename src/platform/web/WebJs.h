// The browser functions of web.js as C++ sees them. Private to the web
// platform: nothing above it calls the page directly.
#pragma once

extern "C" {
void kel_canvas_open(int w, int h, int fitPage);
int kel_canvas_width();
int kel_canvas_height();
void kel_begin(float r, float g, float b, float a);
int kel_picture_open(const char* path, const void* bytes, int len);
int kel_picture_state(int id);
int kel_picture_size(int id, float* w, float* h);
void kel_picture_forget(const char* path);
void kel_picture_set_size(int id, float w, float h);
int kel_pictures_arrived();
void kel_draw_picture(int id, float x, float y, float w, float h, float r, float g, float b, float a,
                      int flipX, int flipY);
void kel_fill_rect(float x, float y, float w, float h, float r, float g, float b, float a);
void kel_draw_ring(float cx, float cy, float radius, float thickness, float r, float g, float b, float a);
/// Draws and measures text in the Latin face (on) or the Japanese face.
void kel_use_latin_face(int on);
float kel_text_width(const char* text, int px);
void kel_font_metrics(int px, float* ascent, float* height);
void kel_draw_text_line(const char* text, int px, float x, float baseline, float r, float g, float b,
                        float a);
int kel_screenshot(const char* file);
int kel_events_take(float* out, int max);
void kel_events_clear();
int kel_page_hidden();
double kel_now();
int kel_sound_play(const char* file);  // 1 played or waiting for its clip, 0 missing, -1 unreadable
void kel_frames_start();
void kel_frames_stop();
void kel_frames_sleep(double ms);  // no frame until input, a decoded picture or ms pass
void kel_audio_pause(int paused);
int kel_audio_paused();
char* kel_storage_get(const char* key);  // malloc'd, or null when absent
int kel_storage_set(const char* key, const char* value);
int kel_storage_remove(const char* key);
int kel_http_start(const char* url, int timeoutMs, int maxBody);
int kel_http_state(int id);
char* kel_http_error(int id);  // malloc'd
int kel_http_body_size(int id);
void kel_http_body_copy(int id, void* out);
void kel_http_cancel(int id);
void kel_http_forget(int id);
void kel_open_url(const char* url);
int kel_share(const char* text, const char* url, const char* imagePath);  // 1: the share sheet
char* kel_language();                                                     // malloc'd
int kel_online();
char* kel_page_param(const char* name);  // malloc'd
void kel_report_exit(int code);
}
