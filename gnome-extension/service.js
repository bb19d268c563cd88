// The keys and the typing that GNOME Shell keeps for itself on Wayland, offered to the listener
// on the session bus through the shell's own connection (name org.gnome.Shell). The listener
// binds its hotkey, hears each press, and has the text committed into the focused text field
// through the shell's input method, as the on-screen keyboard does: no keymap stands in the way.
// A binding lives as long as the listener that made it is on the bus; nothing else is kept.

const kObjectPath = '/org/zelvar/hotkey/Shell';
const kInterfaceName = 'org.zelvar.hotkey.Shell';
const kInterface = `
<node>
  <interface name="${kInterfaceName}">
    <method name="Bind"><arg type="s" direction="in" name="accelerator"/></method>
    <method name="Unbind"><arg type="s" direction="in" name="accelerator"/></method>
    <method name="Tell"><arg type="s" direction="in" name="message"/></method>
    <method name="Type">
      <arg type="s" direction="in" name="text"/>
      <arg type="s" direction="out" name="outcome"/>
    </method>
    <signal name="Pressed"><arg type="s" name="accelerator"/></signal>
    <signal name="Told"><arg type="s" name="message"/></signal>
    <signal name="Ended"/>
  </interface>
</node>`;

// The shell hands a committed text to the window with the input method's next "done", which it
// sends once for all the commits before it, at this priority less one; a window keeps only the
// last text of those. So each text waits until the done of the one before has gone.
const kAfterTheDone = GLib.PRIORITY_DEFAULT + 2;

class HotkeyService {
    constructor() {
        // accelerator -> {action, owner, watch}: the shell's grab and the listener it belongs to.
        this._bindings = new Map();
        this._exported = null;
        this._activated = 0;
        this._waitingTexts = [];
        this._nextCommit = 0;  // the turn of the next waiting text, while one has been committed
    }

    enable() {
        this._exported = Gio.DBusExportedObject.wrapJSObject(kInterface, this);
        this._exported.export(Gio.DBus.session, kObjectPath);
        this._activated = global.display.connect('accelerator-activated',
            (_display, action) => this._onActivated(action));
    }

    disable() {
        for (const accelerator of [...this._bindings.keys()])
            this._drop(accelerator);
        if (this._activated)
            global.display.disconnect(this._activated);
        this._activated = 0;
        if (this._nextCommit)
            GLib.source_remove(this._nextCommit);
        this._nextCommit = 0;
        this._waitingTexts = [];
        // The listeners' keys went with the grabs: they end, and say why.
        this._exported?.emit_signal('Ended', null);
        this._exported?.unexport();
        this._exported = null;
    }

    // A newer listener binding the same keys takes them: the older one hears no press from then
    // on, and binds them again should the newer one leave first.
    BindAsync([accelerator], invocation) {
        let binding = this._bindings.get(accelerator);
        if (!binding) {
            const action = global.display.grab_accelerator(accelerator, Meta.KeyBindingFlags.NONE);
            if (action === Meta.KeyBindingAction.NONE) {
                invocation.return_dbus_error(`${kInterfaceName}.Refused`,
                    `GNOME Shell does not give ${accelerator}: the shell or another program ` +
                    'has these keys, or it cannot read them');
                return;
            }
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action),
                Shell.ActionMode.NORMAL | Shell.ActionMode.OVERVIEW | Shell.ActionMode.POPUP);
            binding = {action, owner: null, watch: 0};
            this._bindings.set(accelerator, binding);
        }
        this._own(accelerator, binding, invocation.get_sender());
        invocation.return_value(null);
    }

    // Only the listener whose keys they are lets them go.
    UnbindAsync([accelerator], invocation) {
        const binding = this._bindings.get(accelerator);
        if (binding && binding.owner === invocation.get_sender())
            this._drop(accelerator);
        invocation.return_value(null);
    }

    // Listeners tell each other of a hand-over: every one on the bus hears it, in order.
    Tell(message) {
        this._exported.emit_signal('Told', new GLib.Variant('(s)', [message]));
    }

    // Into the focused text field: "typed"; "x11" when an X11 window has the focus, which takes
    // keys only through XWayland; "none" when nothing takes text.
    Type(text) {
        const input = Main.inputMethod;
        if (input && input.currentFocus) {
            this._waitingTexts.push(text);
            if (!this._nextCommit)
                this._commitWaiting();
            return 'typed';
        }
        const window = global.display.focus_window;
        if (window && window.get_client_type() === Meta.WindowClientType.X11)
            return 'x11';
        return 'none';
    }

    _commitWaiting() {
        this._nextCommit = 0;
        const text = this._waitingTexts.shift();
        if (text === undefined)
            return GLib.SOURCE_REMOVE;
        if (Main.inputMethod.currentFocus)
            Main.inputMethod.commit(text);
        this._nextCommit = GLib.idle_add(kAfterTheDone, () => this._commitWaiting());
        return GLib.SOURCE_REMOVE;
    }

    _own(accelerator, binding, owner) {
        if (binding.owner === owner)
            return;
        if (binding.watch)
            Gio.bus_unwatch_name(binding.watch);
        binding.owner = owner;
        binding.watch = Gio.bus_watch_name_on_connection(Gio.DBus.session, owner,
            Gio.BusNameWatcherFlags.NONE, null, () => {
                if (this._bindings.get(accelerator) === binding && binding.owner === owner)
                    this._drop(accelerator);
            });
    }

    _drop(accelerator) {
        const binding = this._bindings.get(accelerator);
        this._bindings.delete(accelerator);
        if (binding.watch)
            Gio.bus_unwatch_name(binding.watch);
        global.display.ungrab_accelerator(binding.action);
    }

    _onActivated(action) {
        for (const [accelerator, binding] of this._bindings) {
            if (binding.action === action) {
                Gio.DBus.session.emit_signal(binding.owner, kObjectPath, kInterfaceName,
                    'Pressed', new GLib.Variant('(s)', [accelerator]));
            }
        }
    }
}
