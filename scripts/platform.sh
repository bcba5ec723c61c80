# Sourced by run.sh: chooses Qt's platform for a run of kelvo with the given arguments.
# Without a display Qt's offscreen platform stands in; a window run then says so on
# standard error, since its window draws into memory and nobody can see or close it.
kelvo_choose_platform() {
  if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" || -n "${QT_QPA_PLATFORM:-}" ]]; then
    return 0
  fi
  export QT_QPA_PLATFORM=offscreen
  local argument
  for argument in "$@"; do
    # Console CAM work and a -C command need nobody to look at a window.
    [[ "$argument" == -X* || "$argument" == -C* ]] && return 0
  done
  echo "run.sh: no display, so kelvo's window runs on Qt's offscreen platform and stays invisible;" \
       "to see it run under Xvfb as the README shows (xvfb-run -a ./run.sh), use -X for console" \
       "(CAM) work or -C for a command, and end this run with Ctrl-C." >&2
}
