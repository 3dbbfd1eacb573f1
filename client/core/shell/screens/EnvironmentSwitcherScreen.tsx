// The environment setting. Its texts are fixed in French: it is a tool for
// the team, reached only by its address.
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { queryClient } from '@/core/api/queryClient';
import { getApiBaseUrl } from '@/core/api/settings';
import { useEnvironmentStore, type Environment } from '@/core/stores/environmentStore';
import { Button } from '@/core/ui/Button';
import { Icon } from '@/core/ui/Icon';
import { useCloseModal } from '@/core/ui/ModalRoute';
import { Screen } from '@/core/ui/Screen';
import { useEscapeKey } from '@/core/ui/useEscapeKey';
import { useAuth } from '@/core/auth/authContext';
import './EnvironmentSwitcherScreen.css';

const LABELS: Record<Environment, string> = { prod: 'Production', dev: 'Dev' };

export function EnvironmentSwitcherScreen() {
  const navigate = useNavigate();
  const close = useCloseModal();
  const { logout } = useAuth();
  const stored = useEnvironmentStore((state) => state.environment);
  const setEnvironment = useEnvironmentStore((state) => state.setEnvironment);
  const [choice, setChoice] = useState<Environment>(stored);
  const [applying, setApplying] = useState(false);
  const baseUrl = getApiBaseUrl();
  useEscapeKey(close);

  const apply = async () => {
    setApplying(true);
    try {
      setEnvironment(choice);
      queryClient.clear();
      await logout();
      navigate('/login', { replace: true });
    } catch (error) {
      console.warn('[Environment] Switch failed', error);
      setApplying(false);
    }
  };

  return (
    <Screen maxWidth={640}>
      <div className="env-header">
        <h1 className="env-header__title">Environnement</h1>
        <button type="button" className="env-header__close" aria-label="Fermer" onClick={close}>
          <Icon name="close" size={22} />
        </button>
      </div>
      <div className="env-info">
        <p className="env-info__label">{`API actuelle (${LABELS[stored]})`}</p>
        <p className="env-info__url">{baseUrl}</p>
      </div>
      <h2 className="env-heading">Choisir l&apos;environnement</h2>
      {(['prod', 'dev'] as const).map((environment) => (
        <button
          key={environment}
          type="button"
          className={`env-choice${choice === environment ? ' env-choice--selected' : ''}`}
          aria-pressed={choice === environment}
          data-testid={`env-${environment}`}
          onClick={() => setChoice(environment)}
        >
          <span className="env-choice__text">
            <span className="env-choice__label">{LABELS[environment]}</span>
            <span className="env-choice__detail">{environment === 'prod' ? baseUrl : 'Non configuré'}</span>
          </span>
          {stored === environment && <span className="env-choice__badge">Actuel</span>}
        </button>
      ))}
      {choice !== stored && (
        <>
          <p className="env-warning">Changer d&apos;environnement va vous deconnecter et redemarrer l&apos;application.</p>
          <Button fullWidth size="large" disabled={applying} onClick={() => void apply()}>
            {applying ? 'Application...' : 'Appliquer'}
          </Button>
        </>
      )}
    </Screen>
  );
}
