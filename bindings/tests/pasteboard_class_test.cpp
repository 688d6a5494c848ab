// pasteboard% from Scheme: snips inserted at locations, moved, resized,
// restacked, and the changes undone.
#include "bindings/tests/binding_fixture.h"

namespace {

/* (where pb snip) -> (x y), the snip's location */
const char *const where =
    "(define (where pb s) (let ((x (box 0.0)) (y (box 0.0))) (send pb get-snip-location s x y) (list (unbox x) (unbox y))))";

TEST(PasteboardClass, InsertMoveResizeRestackAndUndo) {
  test_support::PrintWidth width(1000);
  binding_test::eval(where);
  const binding_test::TextCase cases[] = {
      {"(let ((pb (make-object pasteboard%)) (a (make-object snip%)) (b (make-object snip%)))"
       "  (send pb insert a 10 20) (send pb insert b 5 5)"
       "  (list (where pb a) (where pb b) (eq? (send pb find-first-snip) b)))",
       "((10.0 20.0) (5.0 5.0) #t)"},
      {"(let ((pb (make-object pasteboard%)) (a (make-object snip%)))"
       "  (send pb insert a 10 20) (send pb move-to a 30 40) (let ((moved (where pb a)))"
       "  (send pb move a 1 2) (let ((nudged (where pb a))) (send pb undo)"
       "  (list moved nudged (where pb a)))))",
       "((30.0 40.0) (31.0 42.0) (30.0 40.0))"},
      {"(let ((pb (make-object pasteboard%)) (a (make-object snip%)) (b (make-object snip%)))"
       "  (send pb insert a 0 0) (send pb insert b 0 0) (send pb lower b)"
       "  (let ((lowered (eq? (send pb find-first-snip) a))) (send pb raise b)"
       "    (list lowered (eq? (send pb find-first-snip) b))))",
       "(#t #t)"},
      {"(let ((pb (make-object pasteboard%)) (a (make-object snip%)))"
       "  (send pb insert a 0 0) (list (send pb resize a 10 10)))",
       "(#f)"},
      {"(let ((pb (make-object pasteboard%)) (a (make-object snip%)))"
       "  (send pb insert a 1 2) (send pb delete a) (let ((gone (send pb find-first-snip))) (send pb undo)"
       "    (list gone (eq? (send pb find-first-snip) a) (where pb a))))",
       "(#f #t (1.0 2.0))"},
      {"(send (make-object pasteboard%) insert (make-object snip%) 'x 1)",
       "<error: insert in pasteboard% (snip% without position case): expects 1 argument, given 3: #<object:snip%> x 1>"},
      {"(send (make-object pasteboard%) move-to (make-object snip%) 1)",
       "<error: pasteboard%::move-to: expects 3 arguments, given 2: #<object:snip%> 1>"},
      {"(is-a? (make-object pasteboard%) editor<%>)", "#t"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
