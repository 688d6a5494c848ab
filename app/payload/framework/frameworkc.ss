;; The framework's core units, linked over the GUI and kvlib; the
;; preferences file's unit comes from outside. Units run in link order:
;; main.ss, which reads the preferences, last.
(require-relative-library "frameworks.ss")
(compound-unit/sig
  (import [gui : tolvin^]
          [string : kvlib:string^]
          [function : kvlib:function^]
          [pretty : kvlib:pretty-print^]
          [file : kvlib:file^]
          [thread : kvlib:thread^]
          [prefs-file : framework:prefs-file^])
  (link [application : framework:application^ ((require-relative-library "app.ss"))]
        [version : framework:version^ ((require-relative-library "version.ss"))]
        [exn : framework:exn^ ((require-relative-library "exn.ss"))]
        [color-model : framework:color-model^ ((require-relative-library "color-model.ss"))]
        [gui-utils : framework:gui-utils^ ((require-relative-library "guiutilsr.ss") gui)]
        [icon : framework:icon^ ((require-relative-library "icon.ss") gui)]
        [preferences : framework:preferences^ ((require-relative-library "prefs.ss") exn prefs-file gui function pretty)]
        [exit : framework:exit^ ((require-relative-library "exit.ss") preferences gui-utils gui)]
        [group : framework:group^ ((require-relative-library "group.ss") gui application preferences function file)]
        [finder : framework:finder^ ((require-relative-library "finder.ss") gui preferences file)]
        [panel : framework:panel^ ((require-relative-library "panel.ss") gui)]
        [autosave : framework:autosave^ ((require-relative-library "autosave.ss") preferences gui)]
        [path-utils : framework:path-utils^ ((require-relative-library "fileutil.ss"))]
        [match-cache : framework:match-cache^ ((require-relative-library "mcache.ss"))]
        [paren : framework:paren^ ((require-relative-library "paren.ss"))]
        [scheme-paren : framework:scheme-paren^ ((require-relative-library "sparen.ss") paren)]
        [handler : framework:handler^ ((require-relative-library "handler.ss") gui gui-utils finder group frame file)]
        [keymap : framework:keymap^ ((require-relative-library "keymap.ss") preferences finder handler frame scheme-paren gui)]
        [editor : framework:editor^
                ((require-relative-library "editor.ss") autosave finder path-utils keymap text pasteboard frame preferences
                                                         gui file)]
        [text : framework:text^ ((require-relative-library "text.ss") editor icon color-model keymap frame preferences gui-utils gui)]
        [pasteboard : framework:pasteboard^ ((require-relative-library "pasteboard.ss") editor gui)]
        [scheme : framework:scheme^
                ((require-relative-library "scheme.ss") preferences match-cache paren scheme-paren icon keymap text editor gui)]
        [frame : framework:frame^
               ((require-relative-library "frame.ss") gui group preferences icon handler application panel gui-utils finder
                                                       text pasteboard editor canvas exit file)]
        [canvas : framework:canvas^ ((require-relative-library "canvas.ss") gui preferences frame)]
        [main : framework:main^ ((require-relative-library "main.ss") preferences exit group gui)])
  (export (unit application) (unit version) (unit exn) (unit color-model) (unit gui-utils)
          (unit preferences) (unit exit) (unit icon) (unit group) (unit finder) (unit panel)
          (unit autosave) (unit path-utils) (unit match-cache) (unit paren) (unit scheme-paren)
          (unit handler) (unit keymap) (unit editor) (unit text) (unit pasteboard) (unit scheme) (unit frame)
          (unit canvas)))
