// Presses and releases keys through KWin's fake input, as a keyboard would: the compositor,
// and so its global shortcuts, sees them. Reads "press CODE" / "release CODE" lines (Linux
// input key codes) and answers "ok" once KWin has taken each, "failed" when it is gone.
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input* fakeInput;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
    uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void globalRemove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = { global, globalRemove };

int main(void)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin_fake_key: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    if (!fakeInput) {
        fprintf(stderr, "kwin_fake_key: the compositor offers no fake input\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "lumavert tests", "the talk key");
    printf("ready\n");
    fflush(stdout);
    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        char what[16];
        unsigned code = 0;
        if (sscanf(line, "%15s %u", what, &code) != 2)
            break;
        const int press = strcmp(what, "press") == 0;
        org_kde_kwin_fake_input_keyboard_key(fakeInput, code, press ? 1 : 0);
        printf(wl_display_roundtrip(display) < 0 ? "failed\n" : "ok\n");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
