// "Print" sends the selected bytes as the buffer's file would hold them
// (a Linux-file buffer's CR LF pairs as LF) and then one CR, the
// carriage return that ends the job on the printer; select mode ends.
#include "services/print.h"

#include "platform/bios.h"
#include "screen/status_line.h"
#include "screen/window.h"
#include "text/line_ends.h"
#include "text/text_buffer.h"

namespace {

const char USE_SELECT_MESSAGE[] = " Use Select before using Print.";
const char PRINTING_MESSAGE[] = " Printing ...";
const char NOT_READY_MESSAGE[] = " Printer not ready or out of paper.";

bool printer_ready(uint8_t status_bits) {
  return (status_bits & PRINTER_NOT_BUSY) != 0 && (status_bits & PRINTER_OUT_OF_PAPER) == 0;
}

bool send_to_printer(void*, const uint8_t* bytes, uint32_t count) {
  return (bios_printer_send(bytes, count) & PRINTER_TIME_OUT) == 0;
}

// The selection and the CR to a printer that is ready: false on a
// time-out, the job ended either way.
bool print_selection(Offset start, uint16_t count) {
  bool sent = send_text_out(edit.line_ends, text() + start, count, send_to_printer, nullptr);
  if (sent) {
    const uint8_t carriage_return = CR;
    // As on the printer port, the last byte's own status is not looked at.
    (void)bios_printer_send(&carriage_return, 1);
  }
  bool finished = (bios_printer_close() & PRINTER_TIME_OUT) == 0;
  return sent && finished;
}

}  // namespace

void print_command() {
  if (edit.select_mode == SELECT_OFF) {
    show_message_kept(USE_SELECT_MESSAGE);
    return;
  }
  show_message(PRINTING_MESSAGE);
  Offset start = edit.selection_start;
  uint16_t count = static_cast<uint16_t>(edit.selection_end - start);
  if (count == 0) {
    show_message_kept(USE_SELECT_MESSAGE);
    return;
  }
  if (!printer_ready(bios_printer_open()) || !print_selection(start, count)) {
    show_message_kept(NOT_READY_MESSAGE);
    end_select_mode();
    return;
  }
  end_select_mode();
  show_status_line();
}
