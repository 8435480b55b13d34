// DescribeObject: an object seen through the description of its own type.
#include <gtest/gtest.h>

#include "platform/resources/Fields.h"

using namespace platform;

namespace describe_object_test {

struct Plain {
  int A = 1;
  static void Describe(Fields<Plain>& f) { f.Field("A", &Plain::A); }
};

class Base : public Component {
 public:
  int B = 2;
  static void Describe(Fields<Base>& f) { f.Field("B", &Base::B); }
};
POISE_COMPONENT(Base);

// Registered: found through a Base reference.
class Derived : public Base {
 public:
  int D = 3;
  static void Describe(Fields<Derived>& f) { f.Base<Base>().Field("D", &Derived::D); }
};
POISE_COMPONENT(Derived);

// Not described: seen as its described base.
class Undescribed : public Base {};

// The component part does not start the object, so the address must be adjusted.
struct Padding {
  virtual ~Padding() = default;
  double pad[3] = {};
};
class Mixed : public Padding, public Component {
 public:
  int M = 4;
  static void Describe(Fields<Mixed>& f) { f.Field("M", &Mixed::M); }
};
POISE_COMPONENT(Mixed);

}  // namespace describe_object_test

namespace {

using namespace describe_object_test;

int IntField(const DescribedObject& d, const char* name) {
  const FieldInfo* f = d.type ? d.type->FindField(name) : nullptr;
  if (!f || !f->get) return -1;
  return std::get<int>(f->get(d.address));
}

TEST(DescribeObjectTest, FindsTheObjectsOwnType) {
  Plain plain;
  DescribedObject p = DescribeObject(plain);
  EXPECT_EQ(p.type, &TypeOf<Plain>());
  EXPECT_EQ(p.address, &plain);

  Derived derived;
  const Base& asBase = derived;
  DescribedObject d = DescribeObject(asBase);
  EXPECT_EQ(d.type, &TypeOf<Derived>());
  EXPECT_EQ(IntField(d, "B"), 2);
  EXPECT_EQ(IntField(d, "D"), 3);

  Undescribed undescribed;
  DescribedObject u = DescribeObject(static_cast<const Base&>(undescribed));
  EXPECT_EQ(u.type, &TypeOf<Base>());
  EXPECT_EQ(IntField(u, "B"), 2);

  Mixed mixed;
  const Component& asComponent = mixed;
  ASSERT_NE(static_cast<const void*>(&asComponent), static_cast<const void*>(&mixed));
  DescribedObject m = DescribeObject(asComponent);
  EXPECT_EQ(m.type, &TypeOf<Mixed>());
  EXPECT_EQ(m.address, static_cast<const void*>(&mixed));
  EXPECT_EQ(IntField(m, "M"), 4);

  // A plain component has no description of its own.
  class Bare : public Component {};
  Bare bare;
  EXPECT_EQ(DescribeObject(static_cast<const Component&>(bare)).type, nullptr);
}

}  // namespace
