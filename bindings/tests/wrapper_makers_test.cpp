// The wrapper-maker table: 201 slots of open addressing with a step of 17,
// replacement on re-registration, and the wraps that consult it.
#include "bindings/classes.h"
#include "bindings/tests/binding_fixture.h"
#include "bindings/tests/thing_class.h"
#include "bindings/wrapper_makers.h"

namespace {

Scheme_Object *maker_a(nyObject *) { return scheme_intern_symbol("a"); }
Scheme_Object *maker_b(nyObject *) { return scheme_intern_symbol("b"); }

/* Each test starts from an empty table; the classes' makers come back
   afterwards for the tests that follow. */
struct WrapperMakers : ::testing::Test {
  WrapperMakerTable saved;
  void SetUp() override {
    binding_test::env();
    saved = *wrapper_maker_table;
    bind_clear_wrapper_makers();
  }
  void TearDown() override { *wrapper_maker_table = saved; }
  int used_slots() {
    int n = 0;
    for (const WrapperMakerEntry &e : wrapper_maker_table->slots) n += e.type != 0;
    return n;
  }
};

TEST_F(WrapperMakers, HomeSlotThenStepsOf17) {
  bind_register_wrapper_maker(maker_a, 7);
  bind_register_wrapper_maker(maker_b, 7 + 201);
  bind_register_wrapper_maker(maker_b, 7 + 402);
  EXPECT_EQ(wrapper_maker_table->slots[7].type, 7);
  EXPECT_EQ(wrapper_maker_table->slots[24].type, 7 + 201);
  EXPECT_EQ(wrapper_maker_table->slots[41].type, 7 + 402);
}

// 201 types with one home slot fill every slot; each is found again.
TEST_F(WrapperMakers, FullWalkFindsEveryEntry) {
  for (long k = 0; k < WRAPPER_MAKER_SLOTS; k++) bind_register_wrapper_maker(k % 2 ? maker_a : maker_b, 5 + 201 * k);
  EXPECT_EQ(used_slots(), WRAPPER_MAKER_SLOTS);
  for (long k = 0; k < WRAPPER_MAKER_SLOTS; k++)
    EXPECT_EQ(bind_find_wrapper_maker(5 + 201 * k), k % 2 ? maker_a : maker_b) << "type " << 5 + 201 * k;
  EXPECT_EQ(bind_find_wrapper_maker(6), nullptr);
}

TEST_F(WrapperMakers, ReRegistrationReplaces) {
  bind_register_wrapper_maker(maker_a, 346);
  bind_register_wrapper_maker(maker_b, 346);
  EXPECT_EQ(used_slots(), 1);
  EXPECT_EQ(bind_find_wrapper_maker(346), maker_b);
  EXPECT_EQ(test_support::written(bind_wrap_by_type(nullptr, 346)), "b");
  EXPECT_EQ(bind_wrap_by_type(nullptr, 347), nullptr);
}

// A native wrapped through object%'s wrap comes out as the class whose
// maker its type has, once for its life; without an entry, as object%.
TEST_F(WrapperMakers, WrapsComeOutAsTheMostSpecificClass) {
  bind_register_wrapper_maker(bind_thing_wrap, THING_TYPE);
  nyThing *thing = new nyThing();
  thing->type_number = THING_TYPE;
  Scheme_Object *w = bind_object_wrap(thing);
  EXPECT_EQ(test_support::written(w), "#<object:thing%>");
  EXPECT_EQ(bind_object_wrap(thing), w);
  EXPECT_EQ(test_support::written(bind_object_wrap(new nyThing())), "#<object:object%>");
  EXPECT_EQ(bind_object_wrap(nullptr), scheme_false);
}

}  // namespace
