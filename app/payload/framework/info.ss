;; The collection's information procedure: (info what failure-thunk).
(lambda (what failure)
  (case what
    [(name) "Framework"]
    [(files)
     '("app.ss" "autosave.ss" "canvas.ss" "color-model.ss" "editor.ss" "exit.ss" "exn.ss" "fileutil.ss"
       "frameworks.ss" "finder.ss" "frame.ss" "framework.ss" "frameworkc.ss" "frameworkp.ss" "frameworkr.ss"
       "gen-standard-menus.ss" "group.ss" "guiutils.ss" "guiutilsr.ss" "guiutilss.ss" "handler.ss" "icon.ss"
       "info.ss" "keymap.ss" "pasteboard.ss" "keys.ss" "macro.ss" "main.ss" "mcache.ss" "panel.ss" "paren.ss"
       "prefs-file.ss" "prefs.ss" "scheme.ss" "sparen.ss" "splash.ss" "standard-menus-items.ss"
       "standard-menus.ss" "test.ss" "testr.ss" "tests.ss" "text.ss" "version.ss")]
    [else (failure)]))
