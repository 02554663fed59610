#pragma once

// A connection of a test's own to the X server of its desktop session, to
// read what the window manager says of the program's windows and what the
// screen shows.

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zorvo::testing {

class XDisplay {
public:
    XDisplay()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~XDisplay() { xcb_disconnect(m_c); }

    xcb_atom_t atom(const char *name) const
    {
        auto *reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    }

    QList<quint32> property(xcb_window_t w, const char *name) const
    {
        QList<quint32> values;
        auto *reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
        return values;
    }

    // What a click on the window's task button does: the window manager
    // gives it the keyboard as the user asked.
    void activate(xcb_window_t w) const
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = w;
        message.type = atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2; // from the user's own tools
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_c);
    }

    QList<quint32> stacking() const { return property(m_root, "_NET_CLIENT_LIST_STACKING"); }
    quint32 active() const
    {
        const QList<quint32> a = property(m_root, "_NET_ACTIVE_WINDOW");
        return a.isEmpty() ? 0 : a.first();
    }
    bool hasState(xcb_window_t w, const char *state) const
    {
        return property(w, "_NET_WM_STATE").contains(atom(state));
    }

    // The window with the frame the window manager draws around it, on the screen.
    QRect outer(xcb_window_t w) const
    {
        auto *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
        auto *at = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, w, m_root, 0, 0), nullptr);
        QRect r;
        if (geometry && at) {
            const QList<quint32> frame = property(w, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
            r = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
            if (frame.size() == 4) {
                r.adjust(-int(frame[0]), -int(frame[2]), int(frame[1]), int(frame[3]));
            }
        }
        free(geometry);
        free(at);
        return r;
    }

    // ICCCM's WM_STATE: the window manager has iconified the window.
    bool iconic(xcb_window_t w) const
    {
        auto *reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, atom("WM_STATE"), XCB_GET_PROPERTY_TYPE_ANY, 0, 2), nullptr);
        const bool down = reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4
            && *static_cast<const quint32 *>(xcb_get_property_value(reply)) == 3; // IconicState
        free(reply);
        return down;
    }

    bool viewable(xcb_window_t w) const
    {
        auto *reply = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return shown;
    }

    // The window's own pixels, as xwd -id reads them.
    QImage pixels(xcb_window_t w) const
    {
        auto *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
        if (!geometry) {
            return {};
        }
        const int width = geometry->width;
        const int height = geometry->height;
        free(geometry);
        auto *reply = xcb_get_image_reply(
            m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, uint16_t(width), uint16_t(height), ~0u),
            nullptr);
        if (!reply || xcb_get_image_data_length(reply) < width * height * 4) {
            free(reply);
            return {};
        }
        const QImage image = QImage(xcb_get_image_data(reply), width, height, QImage::Format_RGB32).copy();
        free(reply);
        return image;
    }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_root;
};

// The X window of a top-level widget.
inline xcb_window_t idOf(const QWidget *w)
{
    return xcb_window_t(w->winId());
}

} // namespace zorvo::testing
