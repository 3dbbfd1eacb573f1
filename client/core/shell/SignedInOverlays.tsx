import { useAuth } from '@/core/auth/authContext';
import { AcademySwitcherSheet } from '@/features/academy/components/AcademySwitcher';
import { GradePreloader } from '@/features/training/api/referenceHooks';

/** Page-wide pieces of a signed-in user: grade preloading and the academy list sheet. */
export function SignedInOverlays() {
  const { isAuthenticated } = useAuth();
  if (!isAuthenticated) return null;
  return (
    <>
      <GradePreloader />
      <AcademySwitcherSheet />
    </>
  );
}
