;; The collection's information procedure: (info what failure-thunk).
(lambda (what failure)
  (case what
    [(name) "KvLib"]
    [(compile-prefix) '(begin (require-library "refer.ss"))]
    [(compile-omit-files) '("refer.ss" "letplsrc.ss" "tarvik.ss")]
    [(files)
     '("awk.ss" "awkr.ss" "classd.ss" "classdr.ss" "cmdline.ss" "cmdlinem.ss" "cmdlinemr.ss" "cmdliner.ss"
       "cmdlines.ss" "cmdlineu.ss" "compat.ss" "compatm.ss" "compatr.ss" "compats.ss" "compatu.ss" "compile.ss"
       "compiler.ss" "compiles.ss" "compileu.ss" "core.ss" "coreflatr.ss" "coreflats.ss" "corem.ss" "corer.ss"
       "cores.ss" "coreu.ss" "date.ss" "dater.ss" "dates.ss" "dateu.ss" "deflate.ss" "deflater.ss" "deflates.ss"
       "deflateu.ss" "defstru.ss" "file.ss" "filer.ss" "files.ss" "fileu.ss" "functio.ss" "function.ss"
       "functior.ss" "functios.ss" "functiou.ss" "inflate.ss" "inflater.ss" "inflates.ss" "inflateu.ss" "info.ss"
       "invoke.ss" "invoker.ss" "letplsrc.ss" "letplusr.ss" "macro.ss" "macror.ss" "macrox.ss" "macroxr.ss"
       "match.ss" "matchr.ss" "math.ss" "mathr.ss" "maths.ss" "mathu.ss" "kvlib.ss" "kvlibflatr.ss"
       "kvlibflats.ss" "kvlibm.ss" "kvlibr.ss" "kvlibs.ss" "kvlibu.ss" "pconver.ss" "pconverr.ss" "pconvers.ss"
       "pconvert.ss" "pconveru.ss" "pretty.ss" "prettyr.ss" "prettys.ss" "prettyu.ss" "refer.ss" "referf.ss"
       "restart.ss" "restartr.ss" "restarts.ss" "restartu.ss" "shared.ss" "sharedr.ss" "tarvik.ss" "string.ss"
       "stringr.ss" "strings.ss" "stringu.ss" "synrule.ss" "synruler.ss" "thread.ss" "threadr.ss" "threads.ss"
       "threadu.ss" "trace.ss" "traceld.ss" "traceldr.ss" "transcr.ss" "transcrr.ss" "transcrs.ss" "transcru.ss")]
    [else (failure)]))
